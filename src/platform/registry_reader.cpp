// Registry values decoded by their type.
#include "platform/registry_reader.hpp"

#include <algorithm>

#include "platform/utf16_text.hpp"

namespace kelu {

std::optional<std::string> registry_text(const RegistryValue& value) {
  using Type = RegistryValue::Type;
  if (value.type == Type::other) return std::nullopt;
  std::string text = utf8_without_trailing_nuls(value.data);
  if (value.type == Type::multi_string) std::replace(text.begin(), text.end(), '\0', '\n');
  return text;
}

std::optional<std::string> read_registry_text(RegistryKey& key, std::string_view name) {
  const auto value = key.query_value(name);
  if (!value) return std::nullopt;
  return registry_text(*value);
}

}  // namespace kelu
