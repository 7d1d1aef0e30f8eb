// The account service's answer envelope and its strict reader. Pure; any thread.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "result.hpp"

namespace kelu {

// The two tokens of a login.
struct LoginResponse {
  std::string accessToken;
  std::string refreshToken;
};

// One entry of the account service's error list.
struct ErrorDetail {
  std::optional<std::string> message;
  std::optional<std::string> parameter;
};

// The account service's answer envelope.
struct Response {
  std::optional<LoginResponse> data;
  std::uint16_t status = 0;
  std::optional<std::string> message;
  std::optional<std::vector<ErrorDetail>> errors;
};

// Reads the whole UTF-8 text as one JSON object of the `Response` shape: members matched by
// exact name, other members ignored, a known member given twice refused, white space allowed
// around the value and nothing else after it. The error describes the first fault with its
// line and column ("missing field `status` at line 1 column 12"); it never quotes a string
// value of the text. Pure; any thread.
Result<Response> parse_response(std::string_view text);

}  // namespace kelu
