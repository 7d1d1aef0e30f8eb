// Reading the members of a plug-in call's arguments.

#include "shell/plugin_arguments.hpp"

namespace kelu {
namespace {

const nlohmann::json* member(const nlohmann::json& arguments, std::string_view key) {
  if (!arguments.is_object()) return nullptr;
  const auto it = arguments.find(key);
  return it == arguments.end() ? nullptr : &*it;
}

Error invalid(std::string_view key, std::string_view expected) {
  return fail("invalid args `" + std::string(key) + "`: expected " + std::string(expected));
}

}  // namespace

Result<std::string> text_argument(const nlohmann::json& arguments, std::string_view key) {
  const auto* value = member(arguments, key);
  if (value == nullptr || !value->is_string()) return invalid(key, "a string");
  return value->get<std::string>();
}

Result<std::int64_t> integer_argument(const nlohmann::json& arguments, std::string_view key) {
  const auto* value = member(arguments, key);
  if (value == nullptr || !value->is_number_integer()) return invalid(key, "an integer");
  return value->get<std::int64_t>();
}

}  // namespace kelu
