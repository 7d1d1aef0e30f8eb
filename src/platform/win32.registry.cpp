// The registry reader over the Windows registry API.
#include "platform/win32.registry.hpp"

#include <windows.h>

#include <vector>

#include "platform/win32.text.hpp"

namespace kelu {
namespace {

RegistryValue::Type value_type(DWORD type) {
  switch (type) {
    case REG_SZ:
      return RegistryValue::Type::string;
    case REG_EXPAND_SZ:
      return RegistryValue::Type::expandable_string;
    case REG_MULTI_SZ:
      return RegistryValue::Type::multi_string;
    default:
      return RegistryValue::Type::other;
  }
}

class Win32Key : public RegistryKey {
 public:
  explicit Win32Key(HKEY key) : key_(key) {}
  ~Win32Key() override { RegCloseKey(key_); }
  Win32Key(const Win32Key&) = delete;
  Win32Key& operator=(const Win32Key&) = delete;

  std::optional<RegistryValue> query_value(std::string_view name) override {
    const std::wstring value_name = win32::wide(name);
    std::vector<BYTE> data(2048);
    DWORD type = 0;
    while (true) {
      DWORD size = static_cast<DWORD>(data.size());
      const LSTATUS status =
          RegQueryValueExW(key_, value_name.c_str(), nullptr, &type, data.data(), &size);
      if (status == ERROR_MORE_DATA) {
        data.resize(std::max<std::size_t>(size, data.size() * 2));
        continue;
      }
      if (status != ERROR_SUCCESS) return std::nullopt;
      data.resize(size);
      break;
    }
    RegistryValue value;
    value.type = value_type(type);
    value.data.resize(data.size() / 2);
    for (std::size_t i = 0; i < value.data.size(); ++i) {
      value.data[i] = static_cast<char16_t>(data[2 * i] | (data[2 * i + 1] << 8));
    }
    return value;
  }

 private:
  HKEY key_;
};

class Win32Registry : public RegistryReader {
 public:
  explicit Win32Registry(REGSAM access) : access_(access) {}

  std::unique_ptr<RegistryKey> open_local_machine_key(std::string_view path) override {
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, win32::wide(path).c_str(), 0, access_, &key) !=
        ERROR_SUCCESS) {
      return nullptr;
    }
    return std::make_unique<Win32Key>(key);
  }

 private:
  REGSAM access_;
};

}  // namespace

std::unique_ptr<RegistryReader> local_machine_registry(RegistryAccess access) {
  return std::make_unique<Win32Registry>(access == RegistryAccess::read ? KEY_READ
                                                                        : KEY_QUERY_VALUE);
}

}  // namespace kelu
