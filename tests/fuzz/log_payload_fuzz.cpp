// For every input line the payload is one valid JSON text, and it equals the input exactly
// when the input is one strict JSON value. The independent judge is the JSON library's own
// parser plus the rules it does not apply itself: no byte-order mark, nesting below 128, no
// NUL byte anywhere (the library takes a NUL as the end of its input), and numbers of any size
// (the library refuses numbers beyond the range of a double; the grammar does not).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

#include "log_payload.hpp"

namespace {

// Deepest nesting of arrays and objects, outside strings. Only meaningful for valid JSON.
int nesting_depth(std::string_view text) {
  int depth = 0;
  int deepest = 0;
  bool in_string = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (in_string) {
      if (c == '\\') {
        ++i;
      } else if (c == '"') {
        in_string = false;
      }
    } else if (c == '"') {
      in_string = true;
    } else if (c == '[' || c == '{') {
      deepest = std::max(deepest, ++depth);
    } else if (c == ']' || c == '}') {
      --depth;
    }
  }
  return deepest;
}

// Every digit run outside strings cut to its first two digits: the grammar's verdict stays the
// same ("01" stays invalid) while every number fits a double.
std::string with_short_numbers(std::string_view text) {
  std::string out;
  bool in_string = false;
  int run = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (in_string) {
      out += c;
      if (c == '\\' && i + 1 < text.size()) {
        out += text[++i];
      } else if (c == '"') {
        in_string = false;
      }
      continue;
    }
    if (c >= '0' && c <= '9') {
      if (++run <= 2) out += c;
      continue;
    }
    run = 0;
    in_string = c == '"';
    out += c;
  }
  return out;
}

bool judged_strict_json(std::string_view text) {
  if (text.starts_with("\xEF\xBB\xBF") || text.find('\0') != std::string_view::npos) return false;
  return nlohmann::json::accept(with_short_numbers(text)) &&
         nesting_depth(text) < kelu::kMaxJsonDepth;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string input(reinterpret_cast<const char*>(data), size);
  const std::string payload = kelu::log_payload(input);
  if (!nlohmann::json::accept(with_short_numbers(payload))) std::abort();
  if ((payload == input) != judged_strict_json(input)) std::abort();
  return 0;
}
