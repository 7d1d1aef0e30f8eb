#include "api/account_response.hpp"

#include <charconv>
#include <span>

#include "log_payload.hpp"
#include "utf8.hpp"

namespace kelu {
namespace {

// A recursive-descent reader of the `Response` record. Each read_* step either succeeds or
// records the first fault and returns false; nothing is read after a fault.
class ResponseReader {
 public:
  explicit ResponseReader(std::string_view text) : s_(text) {}

  Result<Response> read() {
    Response response;
    skip_white_space();
    if (!read_response(response)) return *fault_;
    skip_white_space();
    if (!at_end()) {
      fault("trailing characters");
      return *fault_;
    }
    return response;
  }

 private:
  // Where a member of a record stands while the record is read.
  struct Field {
    std::string_view name;
    bool seen = false;
  };

  bool at_end() const { return pos_ >= s_.size(); }
  char peek() const { return s_[pos_]; }

  void skip_white_space() {
    while (!at_end() && (peek() == ' ' || peek() == '\t' || peek() == '\n' || peek() == '\r')) {
      ++pos_;
    }
  }

  // Records the fault at byte `at` (the current position when not given); always false.
  bool fault(std::string_view what, std::optional<std::size_t> at = std::nullopt) {
    if (fault_) return false;
    const std::size_t where = at.value_or(pos_);
    std::size_t line = 1;
    std::size_t column = 1;
    std::size_t i = 0;
    while (i < where && i < s_.size()) {
      if (s_[i] == '\n') {
        ++line;
        column = 1;
        ++i;
      } else {
        decode_utf8(s_, i);
        ++column;
      }
    }
    fault_ = fail(std::string(what) + " at line " + std::to_string(line) + " column " +
                  std::to_string(column));
    return false;
  }

  bool eof_fault(std::string_view what) { return fault("EOF while parsing " + std::string(what)); }

  // The reader's name for the value at `start`; a number ends at the current position.
  std::string describe_value(std::size_t start) const {
    switch (s_[start]) {
      case 'n':
        return "null";
      case 't':
        return "boolean `true`";
      case 'f':
        return "boolean `false`";
      case '"':
        return "string";
      case '[':
        return "sequence";
      case '{':
        return "map";
      default:
        return number_description(s_.substr(start, pos_ - start));
    }
  }

  static std::string number_description(std::string_view number) {
    return (is_integer(number) ? "integer `" : "floating point `") + std::string(number) + "`";
  }

  static bool is_integer(std::string_view number) {
    return number.find_first_of(".eE") == std::string_view::npos;
  }

  // A value of the wrong type where `expected` was wanted. A scalar must be well-formed for
  // the fault to be about its type; a container or string is named by its first character.
  bool type_fault(std::string_view expected) {
    const std::size_t start = pos_;
    const char c = peek();
    if (c != '[' && c != '{' && c != '"' && !skip_value(0)) return false;
    return fault("invalid type: " + describe_value(start) + ", expected " + std::string(expected),
                 start);
  }

  bool value_ahead() {
    skip_white_space();
    if (at_end()) return eof_fault("a value");
    return true;
  }

  bool consume(char c) {
    if (at_end() || peek() != c) return false;
    ++pos_;
    return true;
  }

  bool is_null_ahead() { return s_.substr(pos_, 4) == "null"; }

  bool read_literal(std::string_view word) {
    for (char c : word) {
      if (at_end()) return eof_fault("a value");
      if (peek() != c) return fault("expected ident");
      ++pos_;
    }
    return true;
  }

  // Reads the members of an object (the current character is its "{"), handing each member
  // name to `read_member`, which reads the value of a known member and answers true, or
  // answers false for a member to be skipped. `fields` are the known members: each may
  // appear once, and those in `required` must have appeared at the end.
  template <typename ReadMember>
  bool read_record(std::span<Field> fields, std::span<const std::string_view> required, int depth,
                   ReadMember read_member) {
    if (depth >= kMaxJsonDepth) return fault("recursion limit exceeded");
    ++pos_;
    bool first = true;
    while (true) {
      skip_white_space();
      if (at_end()) return eof_fault("an object");
      if (peek() == '}') {
        if (!first) return fault("trailing comma");
        break;
      }
      const std::size_t key_start = pos_;
      if (peek() != '"') return fault("key must be a string");
      std::string key;
      if (!read_string(&key)) return false;
      skip_white_space();
      if (at_end()) return eof_fault("an object");
      if (!consume(':')) return fault("expected `:`");
      if (!value_ahead()) return false;
      bool known = false;
      for (auto& field : fields) {
        if (field.name != key) continue;
        if (field.seen) return fault("duplicate field `" + key + "`", key_start);
        field.seen = known = true;
      }
      if (!(known ? read_member(key, depth) : skip_value(depth))) return false;
      skip_white_space();
      if (at_end()) return eof_fault("an object");
      if (peek() == '}') break;
      if (!consume(',')) return fault("expected `,` or `}`");
      first = false;
    }
    for (const auto name : required) {
      for (const auto& field : fields) {
        if (field.name == name && !field.seen) {
          return fault("missing field `" + std::string(name) + "`");
        }
      }
    }
    ++pos_;  // past '}'
    return true;
  }

  bool read_response(Response& out) {
    if (at_end()) return eof_fault("a value");
    if (peek() != '{') return type_fault("struct Response");
    Field fields[] = {{"data"}, {"status"}, {"message"}, {"errors"}};
    constexpr std::string_view kRequired[] = {"status"};
    return read_record(fields, kRequired, 1, [&](const std::string& key, int depth) {
      if (key == "data") return read_login_response(out.data, depth + 1);
      if (key == "status") return read_u16(out.status);
      if (key == "message") return read_optional_string(out.message);
      return read_error_details(out.errors, depth + 1);
    });
  }

  bool read_login_response(std::optional<LoginResponse>& out, int depth) {
    if (is_null_ahead()) return read_literal("null");
    if (peek() != '{') return type_fault("struct LoginResponse");
    Field fields[] = {{"accessToken"}, {"refreshToken"}};
    constexpr std::string_view kRequired[] = {"accessToken", "refreshToken"};
    LoginResponse login;
    if (!read_record(fields, kRequired, depth, [&](const std::string& key, int) {
          return read_text(key == "accessToken" ? login.accessToken : login.refreshToken);
        })) {
      return false;
    }
    out = std::move(login);
    return true;
  }

  bool read_error_details(std::optional<std::vector<ErrorDetail>>& out, int depth) {
    if (is_null_ahead()) return read_literal("null");
    if (peek() != '[') return type_fault("a sequence");
    if (depth >= kMaxJsonDepth) return fault("recursion limit exceeded");
    std::vector<ErrorDetail> details;
    ++pos_;
    skip_white_space();
    if (!consume(']')) {
      while (true) {
        if (!value_ahead()) return false;
        if (peek() == ']') return fault("trailing comma");
        if (!read_error_detail(details.emplace_back(), depth + 1)) return false;
        skip_white_space();
        if (at_end()) return eof_fault("a list");
        if (consume(']')) break;
        if (!consume(',')) return fault("expected `,` or `]`");
      }
    }
    out = std::move(details);
    return true;
  }

  bool read_error_detail(ErrorDetail& out, int depth) {
    if (peek() != '{') return type_fault("struct ErrorDetail");
    Field fields[] = {{"message"}, {"parameter"}};
    return read_record(fields, {}, depth, [&](const std::string& key, int) {
      return read_optional_string(key == "message" ? out.message : out.parameter);
    });
  }

  bool read_optional_string(std::optional<std::string>& out) {
    if (is_null_ahead()) return read_literal("null");
    std::string text;
    if (!read_text(text)) return false;
    out = std::move(text);
    return true;
  }

  bool read_text(std::string& out) {
    if (peek() != '"') return type_fault("a string");
    return read_string(&out);
  }

  bool read_u16(std::uint16_t& out) {
    const char c = peek();
    if (c != '-' && (c < '0' || c > '9')) return type_fault("u16");
    const std::size_t start = pos_;
    if (!skip_number()) return false;
    const auto number = s_.substr(start, pos_ - start);
    if (!is_integer(number)) {
      return fault("invalid type: " + number_description(number) + ", expected u16", start);
    }
    std::int64_t value = 0;
    const auto [end, ec] = std::from_chars(number.data(), number.data() + number.size(), value);
    if (ec != std::errc() || end != number.data() + number.size()) {
      return fault("number out of range", start);
    }
    if (value < 0 || value > 65535) {
      return fault("invalid value: integer `" + std::string(number) + "`, expected u16", start);
    }
    out = static_cast<std::uint16_t>(value);
    return true;
  }

  bool skip_digits() {
    const std::size_t start = pos_;
    while (!at_end() && peek() >= '0' && peek() <= '9') ++pos_;
    if (pos_ > start) return true;
    return at_end() ? eof_fault("a value") : fault("invalid number");
  }

  bool skip_number() {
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

  // Skips one well-formed value of any type.
  bool skip_value(int depth) {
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

  bool skip_container(char close, std::string_view what, int depth) {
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

  std::optional<char32_t> read_hex4() {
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
  std::optional<char32_t> read_unicode_escape() {
    const auto unit = read_hex4();
    if (!unit) return std::nullopt;
    if (*unit < 0xD800 || *unit > 0xDFFF) return unit;
    if (*unit <= 0xDBFF && s_.substr(pos_, 2) == "\\u") {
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

  // Reads a string (the current character is its opening quotation mark) into `out`, or only
  // checks it when `out` is null. The text is valid UTF-8, so only escapes need decoding.
  bool read_string(std::string* out) {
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

  std::string_view s_;
  std::size_t pos_ = 0;
  std::optional<Error> fault_;
};

}  // namespace

Result<Response> parse_response(std::string_view text) { return ResponseReader(text).read(); }

}  // namespace kelu
