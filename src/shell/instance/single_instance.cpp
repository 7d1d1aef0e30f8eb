// The hand-over message of a later launch: its length header and JSON body.

#include "shell/instance/single_instance.hpp"

#include <nlohmann/json.hpp>

namespace kelu {

using nlohmann::json;

Result<std::string> encode_handover(const Handover& handover) {
  const std::string body =
      json{{"cwd", handover.working_directory}, {"args", handover.arguments}}.dump(
          -1, ' ', false, json::error_handler_t::replace);
  if (body.size() > max_handover_body) {
    return fail("the launch's arguments are too long to hand over");
  }
  std::string message(handover_header_size, '\0');
  for (std::size_t i = 0; i < handover_header_size; ++i) {
    message[i] = static_cast<char>((body.size() >> (8 * (handover_header_size - 1 - i))) & 0xff);
  }
  return message + body;
}

Result<std::size_t> handover_body_length(std::string_view header) {
  if (header.size() != handover_header_size) return fail("incomplete hand-over header");
  std::size_t length = 0;
  for (const char byte : header) length = (length << 8) | static_cast<unsigned char>(byte);
  if (length == 0 || length > max_handover_body) return fail("hand-over body size out of range");
  return length;
}

Result<Handover> decode_handover(std::string_view body) {
  const json value = json::parse(body, nullptr, false);
  if (!value.is_object()) return fail("hand-over is not a JSON object");
  const auto cwd = value.find("cwd");
  const auto args = value.find("args");
  if (cwd == value.end() || !cwd->is_string()) return fail("hand-over without a working folder");
  if (args == value.end() || !args->is_array() || args->empty()) {
    return fail("hand-over without arguments");
  }
  Handover handover{cwd->get<std::string>(), {}};
  for (const auto& argument : *args) {
    if (!argument.is_string()) return fail("hand-over argument is not a text");
    handover.arguments.push_back(argument.get<std::string>());
  }
  return handover;
}

}  // namespace kelu
