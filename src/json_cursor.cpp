// The strict JSON cursor's grammar steps: white space, literals, numbers, strings with their
// escapes, and skipping whole values.
#include "json_cursor.hpp"

#include <charconv>

#include "utf8.hpp"

namespace kelu {

void JsonCursor::skip_white_space() {
  while (!at_end() && (peek() == ' ' || peek() == '\t' || peek() == '\n' || peek() == '\r')) {
    ++pos_;
  }
}

bool JsonCursor::consume(char c) {
  if (at_end() || peek() != c) return false;
  ++pos_;
  return true;
}

bool JsonCursor::fault(std::string_view what, std::optional<std::size_t> at) {
  if (!fault_) fault_ = JsonFault{std::string(what), at.value_or(pos_)};
  return false;
}

bool JsonCursor::eof_fault(std::string_view what) {
  return fault("EOF while parsing " + std::string(what));
}

bool JsonCursor::value_ahead() {
  skip_white_space();
  if (at_end()) return eof_fault("a value");
  return true;
}

bool JsonCursor::read_literal(std::string_view word) {
  for (char c : word) {
    if (at_end()) return eof_fault("a value");
    if (peek() != c) return fault("expected ident");
    ++pos_;
  }
  return true;
}

bool JsonCursor::skip_digits() {
  const std::size_t start = pos_;
  while (!at_end() && peek() >= '0' && peek() <= '9') ++pos_;
  if (pos_ > start) return true;
  return at_end() ? eof_fault("a value") : fault("invalid number");
}

bool JsonCursor::skip_number() {
  consume('-');
  if (at_end()) return eof_fault("a value");
  if (!consume('0')) {
    if (peek() < '1' || peek() > '9') return fault("invalid number");
    skip_digits();
  }
  if (consume('.') && !skip_digits()) return false;
  if (!at_end() && (peek() == 'e' || peek() == 'E')) {
    ++pos_;
    if (!consume('+')) consume('-');
    if (!skip_digits()) return false;
  }
  return true;
}

bool JsonCursor::skip_value(int depth) {
  if (at_end()) return eof_fault("a value");
  switch (peek()) {
    case '{':
      return skip_container('}', "an object", depth + 1);
    case '[':
      return skip_container(']', "a list", depth + 1);
    case '"':
      return read_string(nullptr);
    case 't':
      return read_literal("true");
    case 'f':
      return read_literal("false");
    case 'n':
      return read_literal("null");
    default:
      if (peek() == '-' || (peek() >= '0' && peek() <= '9')) return skip_number();
      return fault("expected value");
  }
}

bool JsonCursor::skip_container(char close, std::string_view what, int depth) {
  if (depth >= kMaxJsonDepth) return fault("recursion limit exceeded");
  const bool object = close == '}';
  ++pos_;
  skip_white_space();
  if (consume(close)) return true;
  while (true) {
    if (!value_ahead()) return false;
    if (peek() == close) return fault("trailing comma");
    if (object) {
      if (peek() != '"') return fault("key must be a string");
      if (!read_string(nullptr)) return false;
      skip_white_space();
      if (at_end()) return eof_fault(what);
      if (!consume(':')) return fault("expected `:`");
      if (!value_ahead()) return false;
    }
    if (!skip_value(depth)) return false;
    skip_white_space();
    if (at_end()) return eof_fault(what);
    if (consume(close)) return true;
    if (!consume(',')) return fault(object ? "expected `,` or `}`" : "expected `,` or `]`");
  }
}

std::optional<char32_t> JsonCursor::read_hex4() {
  if (s_.size() - pos_ < 4) {
    pos_ = s_.size();
    eof_fault("a string");
    return std::nullopt;
  }
  unsigned value = 0;
  const char* digits = s_.data() + pos_;
  const auto [end, ec] = std::from_chars(digits, digits + 4, value, 16);
  pos_ += static_cast<std::size_t>(end - digits);
  if (ec != std::errc() || end != digits + 4) {
    fault("invalid escape");
    return std::nullopt;
  }
  return value;
}

// The code point of a "\u" escape (the "\u" already read), joining a surrogate pair.
std::optional<char32_t> JsonCursor::read_unicode_escape() {
  const auto unit = read_hex4();
  if (!unit) return std::nullopt;
  if (*unit < 0xD800 || *unit > 0xDFFF) return unit;
  if (*unit <= 0xDBFF && ahead("\\u")) {
    pos_ += 2;
    const auto trail = read_hex4();
    if (!trail) return std::nullopt;
    if (*trail >= 0xDC00 && *trail <= 0xDFFF) {
      return 0x10000 + ((*unit - 0xD800) << 10) + (*trail - 0xDC00);
    }
  }
  fault("lone surrogate in hex escape");
  return std::nullopt;
}

bool JsonCursor::read_string(std::string* out) {
  ++pos_;
  while (true) {
    if (at_end()) return eof_fault("a string");
    const char c = s_[pos_];
    if (c == '"') {
      ++pos_;
      return true;
    }
    if (static_cast<unsigned char>(c) < 0x20) {
      return fault("control character (\\u0000-\\u001F) found while parsing a string");
    }
    if (c != '\\') {
      if (out) *out += c;
      ++pos_;
      continue;
    }
    ++pos_;
    if (at_end()) return eof_fault("a string");
    const char escape = s_[pos_++];
    char plain = 0;
    switch (escape) {
      case '"':
      case '\\':
      case '/':
        plain = escape;
        break;
      case 'b':
        plain = '\b';
        break;
      case 'f':
        plain = '\f';
        break;
      case 'n':
        plain = '\n';
        break;
      case 'r':
        plain = '\r';
        break;
      case 't':
        plain = '\t';
        break;
      case 'u': {
        const auto code_point = read_unicode_escape();
        if (!code_point) return false;
        if (out) append_utf8(*out, *code_point);
        continue;
      }
      default:
        --pos_;
        return fault("invalid escape");
    }
    if (out) *out += plain;
  }
}

}  // namespace kelu
