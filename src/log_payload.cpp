#include "log_payload.hpp"

#include <cstdint>
#include <optional>

#include "utf8.hpp"

namespace kelu {
namespace {

// A recursive-descent recogniser of one JSON text; it builds nothing.
class StrictJsonReader {
 public:
  explicit StrictJsonReader(std::string_view text) : s_(text) {}

  bool read_whole_text() {
    skip_white_space();
    if (!read_value(0)) return false;
    skip_white_space();
    return pos_ == s_.size();
  }

 private:
  bool at_end() const { return pos_ >= s_.size(); }
  char peek() const { return s_[pos_]; }

  void skip_white_space() {
    while (!at_end() && (peek() == ' ' || peek() == '\t' || peek() == '\n' || peek() == '\r')) {
      ++pos_;
    }
  }

  bool consume(char c) {
    if (at_end() || peek() != c) return false;
    ++pos_;
    return true;
  }

  bool consume_word(std::string_view word) {
    if (s_.substr(pos_, word.size()) != word) return false;
    pos_ += word.size();
    return true;
  }

  bool read_value(int depth) {
    if (at_end()) return false;
    switch (peek()) {
      case '{':
        return read_object(depth + 1);
      case '[':
        return read_array(depth + 1);
      case '"':
        return read_string();
      case 't':
        return consume_word("true");
      case 'f':
        return consume_word("false");
      case 'n':
        return consume_word("null");
      default:
        return read_number();
    }
  }

  bool read_object(int depth) {
    if (depth >= kMaxJsonDepth) return false;
    ++pos_;
    skip_white_space();
    if (consume('}')) return true;
    while (true) {
      skip_white_space();
      if (at_end() || peek() != '"' || !read_string()) return false;
      skip_white_space();
      if (!consume(':')) return false;
      skip_white_space();
      if (!read_value(depth)) return false;
      skip_white_space();
      if (consume('}')) return true;
      if (!consume(',')) return false;
    }
  }

  bool read_array(int depth) {
    if (depth >= kMaxJsonDepth) return false;
    ++pos_;
    skip_white_space();
    if (consume(']')) return true;
    while (true) {
      skip_white_space();
      if (!read_value(depth)) return false;
      skip_white_space();
      if (consume(']')) return true;
      if (!consume(',')) return false;
    }
  }

  bool read_digits() {
    const std::size_t start = pos_;
    while (!at_end() && peek() >= '0' && peek() <= '9') ++pos_;
    return pos_ > start;
  }

  bool read_number() {
    consume('-');
    if (consume('0')) {
      // A leading zero stands alone.
    } else if (!at_end() && peek() >= '1' && peek() <= '9') {
      read_digits();
    } else {
      return false;
    }
    if (consume('.') && !read_digits()) return false;
    if (!at_end() && (peek() == 'e' || peek() == 'E')) {
      ++pos_;
      if (!consume('+')) consume('-');
      if (!read_digits()) return false;
    }
    return true;
  }

  std::optional<unsigned> read_hex4() {
    if (s_.size() - pos_ < 4) return std::nullopt;
    unsigned value = 0;
    for (int i = 0; i < 4; ++i) {
      const char c = s_[pos_++];
      value <<= 4;
      if (c >= '0' && c <= '9') {
        value |= static_cast<unsigned>(c - '0');
      } else if (c >= 'a' && c <= 'f') {
        value |= static_cast<unsigned>(c - 'a' + 10);
      } else if (c >= 'A' && c <= 'F') {
        value |= static_cast<unsigned>(c - 'A' + 10);
      } else {
        return std::nullopt;
      }
    }
    return value;
  }

  bool read_escape() {
    if (at_end()) return false;
    const char c = s_[pos_++];
    switch (c) {
      case '"':
      case '\\':
      case '/':
      case 'b':
      case 'f':
      case 'n':
      case 'r':
      case 't':
        return true;
      case 'u': {
        const auto unit = read_hex4();
        if (!unit) return false;
        if (*unit >= 0xDC00 && *unit <= 0xDFFF) return false;
        if (*unit < 0xD800 || *unit > 0xDBFF) return true;
        if (!consume_word("\\u")) return false;
        const auto trail = read_hex4();
        return trail && *trail >= 0xDC00 && *trail <= 0xDFFF;
      }
      default:
        return false;
    }
  }

  bool read_string() {
    ++pos_;
    while (!at_end()) {
      const auto c = static_cast<unsigned char>(peek());
      if (c == '"') {
        ++pos_;
        return true;
      }
      if (c < 0x20) return false;
      if (c == '\\') {
        ++pos_;
        if (!read_escape()) return false;
      } else if (!decode_utf8(s_, pos_)) {
        return false;
      }
    }
    return false;
  }

  std::string_view s_;
  std::size_t pos_ = 0;
};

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

bool is_strict_json_text(std::string_view text) { return StrictJsonReader(text).read_whole_text(); }

std::string json_string_literal(std::string_view text) {
  std::string out;
  out.reserve(text.size() + 2);
  out += '"';
  std::size_t pos = 0;
  while (pos < text.size()) {
    const auto c = static_cast<unsigned char>(text[pos]);
    if (c < 0x80) {
      if (c == '"' || c == '\\') {
        out += '\\';
        out += static_cast<char>(c);
      } else if (c < 0x20) {
        append_escaped_control(out, c);
      } else {
        out += static_cast<char>(c);
      }
      ++pos;
      continue;
    }
    const std::size_t start = pos;
    if (decode_utf8(text, pos)) {
      out.append(text.substr(start, pos - start));
    } else {
      out += kReplacementCharacter;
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
