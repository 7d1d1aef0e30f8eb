// The inputs of one page request: managed records by type and page arguments by key.
#include "command_inputs.hpp"

#include "json_type_fault.hpp"

namespace kelu {

CommandInputs::CommandInputs(Request request, std::shared_ptr<const ManagedState> state)
    : request_(std::move(request)), state_(std::move(state)) {}

std::string CommandInputs::not_managed(std::string_view key) const {
  return "state not managed for field `" + std::string(key) + "` on command `" + command() +
         "`; the record must be registered before the command is used";
}

std::string CommandInputs::invalid_args(std::string_view key, std::string_view reason) const {
  return "invalid args `" + std::string(key) + "` for command `" + command() +
         "`: " + std::string(reason);
}

Result<const nlohmann::json*> CommandInputs::member(std::string_view key) const {
  const auto* json = std::get_if<nlohmann::json>(&request_.arguments);
  if (json == nullptr) {
    return fail(invalid_args(key, "command " + command() + " expected a value for key " +
                                      std::string(key) + " but the IPC call used a bytes payload"));
  }
  if (!json->is_object()) return nullptr;
  const auto it = json->find(key);
  return it == json->end() ? nullptr : &*it;
}

Result<std::string> CommandInputs::required_text(std::string_view key) const {
  auto found = member(key);
  if (!found) return std::move(found).take_error();
  const nlohmann::json* value = *found;
  if (value == nullptr) {
    return fail(
        invalid_args(key, "command " + command() + " missing required key " + std::string(key)));
  }
  if (!value->is_string()) return fail(invalid_args(key, json_type_fault(*value, "a string")));
  return value->get<std::string>();
}

Result<std::optional<std::string>> CommandInputs::optional_text(std::string_view key) const {
  auto found = member(key);
  if (!found) return std::move(found).take_error();
  const nlohmann::json* value = *found;
  if (value == nullptr || value->is_null()) return std::optional<std::string>();
  if (!value->is_string()) return fail(invalid_args(key, json_type_fault(*value, "a string")));
  return std::optional(value->get<std::string>());
}

Result<std::optional<bool>> CommandInputs::optional_bool(std::string_view key) const {
  auto found = member(key);
  if (!found) return std::move(found).take_error();
  const nlohmann::json* value = *found;
  if (value == nullptr || value->is_null()) return std::optional<bool>();
  if (!value->is_boolean()) return fail(invalid_args(key, json_type_fault(*value, "a boolean")));
  return std::optional(value->get<bool>());
}

Result<std::optional<std::vector<std::string>>> CommandInputs::optional_text_list(
    std::string_view key) const {
  auto found = member(key);
  if (!found) return std::move(found).take_error();
  const nlohmann::json* value = *found;
  if (value == nullptr || value->is_null()) return std::optional<std::vector<std::string>>();
  if (!value->is_array()) return fail(invalid_args(key, json_type_fault(*value, "a sequence")));
  std::vector<std::string> texts;
  texts.reserve(value->size());
  for (const auto& element : *value) {
    if (!element.is_string()) {
      return fail(invalid_args(key, json_type_fault(element, "a string")));
    }
    texts.push_back(element.get<std::string>());
  }
  return std::optional(std::move(texts));
}

}  // namespace kelu
