// The page log payload rule: a strict JSON line passes as it is, any other becomes a JSON string.
#include "log_payload.hpp"

#include "json_cursor.hpp"
#include "utf8.hpp"

namespace kelu {
namespace {

void append_escaped_control(std::string& out, unsigned char c) {
  static constexpr char kHex[] = "0123456789abcdef";
  switch (c) {
    case '\b':
      out += "\\b";
      return;
    case '\f':
      out += "\\f";
      return;
    case '\n':
      out += "\\n";
      return;
    case '\r':
      out += "\\r";
      return;
    case '\t':
      out += "\\t";
      return;
    default:
      out += "\\u00";
      out += kHex[c >> 4];
      out += kHex[c & 0x0F];
  }
}

}  // namespace

bool is_strict_json_text(std::string_view text) {
  if (!is_valid_utf8(text)) return false;
  JsonCursor cursor(text);
  cursor.skip_white_space();
  if (!cursor.skip_value(0)) return false;
  cursor.skip_white_space();
  return cursor.at_end();
}

std::string json_string_literal(std::string_view text) {
  const std::string utf8 = lossy_utf8(text);
  std::string out;
  out.reserve(utf8.size() + 2);
  out += '"';
  for (const char byte : utf8) {
    const auto c = static_cast<unsigned char>(byte);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += byte;
    } else if (c < 0x20) {
      append_escaped_control(out, c);
    } else {
      out += byte;
    }
  }
  out += '"';
  return out;
}

std::string log_payload(std::string text) {
  if (is_strict_json_text(text)) return text;
  return json_string_literal(text);
}

}  // namespace kelu
