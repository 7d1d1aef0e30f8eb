// The registry reader interface and the decoding of registry values. Decoding is pure; a key
// is used on its own thread.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace kelu {

// A registry value as stored: its type and its data as UTF-16 code units.
struct RegistryValue {
  enum class Type { string, expandable_string, multi_string, other };
  Type type = Type::other;
  std::u16string data;
};

// An open registry key; closed when the object goes.
class RegistryKey {
 public:
  virtual ~RegistryKey() = default;
  // The named value, or nullopt when it is missing or cannot be read.
  virtual std::optional<RegistryValue> query_value(std::string_view name) = 0;
};

// Read access to the machine's registry (HKEY_LOCAL_MACHINE). Implementations say which
// threads may use them.
class RegistryReader {
 public:
  virtual ~RegistryReader() = default;
  // The key at `path` (backslash-separated) opened for reading values, or nullptr.
  virtual std::unique_ptr<RegistryKey> open_local_machine_key(std::string_view path) = 0;
};

// A value as text: string, expandable (not expanded) and multi-string values are accepted; the
// UTF-16 data becomes UTF-8 with unpaired surrogates replaced by U+FFFD, trailing NULs are
// removed and, in a multi-string, the remaining NULs become line feeds. nullopt for other types.
// Any thread.
std::optional<std::string> registry_text(const RegistryValue& value);

// The named value of the key as text (see registry_text), or nullopt. On the key's thread.
std::optional<std::string> read_registry_text(RegistryKey& key, std::string_view name);

}  // namespace kelu
