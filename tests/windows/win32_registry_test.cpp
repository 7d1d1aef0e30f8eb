// The registry reader against Wine's real registry: the machine GUID that Wine keeps, and a key
// of the test's own for the other value types.
#include <windows.h>

#include <gtest/gtest.h>

#include <regex>
#include <string>

#include "platform/win32.registry.hpp"
#include "platform/win32.text.hpp"
#include "system_info/device_uuid.hpp"

namespace kelu {
namespace {

using namespace std::string_literals;

// A key under HKEY_LOCAL_MACHINE\Software written by the test and deleted with its values when
// the test ends.
class TestKey {
 public:
  TestKey() : path_("Software\\KeluTest" + std::to_string(GetCurrentProcessId())) {
    EXPECT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, win32::wide(path_).c_str(), 0, nullptr, 0,
                              KEY_ALL_ACCESS, nullptr, &key_, nullptr),
              ERROR_SUCCESS);
  }
  ~TestKey() {
    RegCloseKey(key_);
    RegDeleteTreeW(HKEY_LOCAL_MACHINE, win32::wide(path_).c_str());
  }
  const std::string& path() const { return path_; }

  void set(const wchar_t* name, DWORD type, const void* data, std::size_t size) {
    ASSERT_EQ(RegSetValueExW(key_, name, 0, type, static_cast<const BYTE*>(data),
                             static_cast<DWORD>(size)),
              ERROR_SUCCESS);
  }
  void set_text(const wchar_t* name, DWORD type, const std::wstring& text) {
    set(name, type, text.data(), text.size() * sizeof(wchar_t));
  }

 private:
  std::string path_;
  HKEY key_ = nullptr;
};

TEST(Win32RegistryTest, TheMachineGuidOfThisMachine) {
  const auto uuid = get_device_uuid();
  ASSERT_TRUE(uuid.ok()) << uuid.error();
  EXPECT_TRUE(std::regex_match(*uuid, std::regex("[0-9a-f]{8}(-[0-9a-f]{4}){3}-[0-9a-f]{12}")))
      << *uuid;
  const auto again = get_device_uuid();
  EXPECT_EQ(again ? *again : again.error(), *uuid);
}

TEST(Win32RegistryTest, ValuesOfEveryTypeAsText) {
  TestKey key;
  key.set_text(L"plain", REG_SZ, L"C:\\Program Files\\Docker\\Docker"s + L'\0');
  key.set_text(L"expandable", REG_EXPAND_SZ, L"%ProgramFiles%\\D\u00fcx"s + L'\0');
  key.set_text(L"multi", REG_MULTI_SZ, L"first\0second\0\0"s);
  key.set_text(L"surrogates", REG_SZ, L"\xD83D\xDE00 \xD800!"s);
  const DWORD number = 42;
  key.set(L"number", REG_DWORD, &number, sizeof number);
  // Past the first 2048-byte buffer.
  const std::wstring long_text(5000, L'x');
  key.set_text(L"long", REG_SZ, long_text + L'\0');

  const struct {
    const char* name;
    std::optional<std::string> text;
  } cases[] = {
      {"plain", "C:\\Program Files\\Docker\\Docker"},
      {"expandable", "%ProgramFiles%\\D\xC3\xBCx"},
      {"multi", "first\nsecond"},
      {"surrogates", "\xF0\x9F\x98\x80 \xEF\xBF\xBD!"},
      {"number", std::nullopt},
      {"long", std::string(5000, 'x')},
      {"missing", std::nullopt},
  };
  for (const auto access : {RegistryAccess::read, RegistryAccess::query_values}) {
    const auto opened = local_machine_registry(access)->open_local_machine_key(key.path());
    ASSERT_TRUE(opened);
    for (const auto& c : cases) {
      EXPECT_EQ(read_registry_text(*opened, c.name), c.text) << c.name;
    }
  }
}

TEST(Win32RegistryTest, AKeyThatIsNotThereDoesNotOpen) {
  EXPECT_EQ(local_machine_registry(RegistryAccess::read)
                ->open_local_machine_key("Software\\KeluTestMissing\\x"),
            nullptr);
}

}  // namespace
}  // namespace kelu
