#include "docker/lossy_utf8.hpp"

#include <algorithm>
#include <nlohmann/json.hpp>

#include "log_payload.hpp"

namespace kelu::docker {

std::string lossy_utf8(std::string_view text) {
  if (std::all_of(text.begin(), text.end(), [](char c) { return (c & 0x80) == 0; })) {
    return std::string(text);
  }
  // The string literal carries the replacements; reading it back gives the text.
  return nlohmann::json::parse(json_string_literal(text)).get<std::string>();
}

}  // namespace kelu::docker
