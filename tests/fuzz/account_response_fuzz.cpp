// A response body under any Content-Type decodes to valid UTF-8, and the envelope reader
// accepts only texts that are one strict JSON value; a refusal names its line and column.
// Input: the first byte gives the length of the Content-Type (up to 63 bytes), which follows;
// the rest is the body.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "api/account_response.hpp"
#include "http/body_text.hpp"
#include "log_payload.hpp"
#include "utf8.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::string_view input(reinterpret_cast<const char*>(data) + 1, size - 1);
  const std::size_t type_length = std::min<std::size_t>(data[0] % 64, input.size());
  const std::string text =
      kelu::decode_body_text(input.substr(type_length), input.substr(0, type_length));
  if (!kelu::is_valid_utf8(text)) std::abort();
  const auto response = kelu::parse_response(text);
  if (response.ok() && !kelu::is_strict_json_text(text)) std::abort();
  if (!response.ok() && response.error().find(" at line ") == std::string::npos) std::abort();
  return 0;
}
