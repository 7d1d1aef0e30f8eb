// The account service's answer envelope read strictly, with the first fault located by line and
// column.
#include "api/account_response.hpp"

#include <charconv>
#include <span>

#include "json_cursor.hpp"
#include "utf8.hpp"

namespace kelu {
namespace {

// A recursive-descent reader of the `Response` record over the strict JSON cursor. Each read_*
// step either succeeds or records the first fault and returns false; nothing is read after a
// fault.
class ResponseReader {
 public:
  explicit ResponseReader(std::string_view text) : c_(text) {}

  Result<Response> read() {
    Response response;
    c_.skip_white_space();
    if (read_response(response)) {
      c_.skip_white_space();
      if (c_.at_end()) return response;
      c_.fault("trailing characters");
    }
    return fail(located(*c_.first_fault()));
  }

 private:
  // Where a member of a record stands while the record is read.
  struct Field {
    std::string_view name;
    bool seen = false;
  };

  // The fault with its line and column: "missing field `status` at line 1 column 12".
  std::string located(const JsonFault& fault) const {
    const std::string_view s = c_.text();
    std::size_t line = 1;
    std::size_t column = 1;
    std::size_t i = 0;
    while (i < fault.at && i < s.size()) {
      if (s[i] == '\n') {
        ++line;
        column = 1;
        ++i;
      } else {
        decode_utf8(s, i);
        ++column;
      }
    }
    return fault.what + " at line " + std::to_string(line) + " column " + std::to_string(column);
  }

  // The reader's name for the value at `start`; a number ends at the current position.
  std::string describe_value(std::size_t start) const {
    switch (c_.text()[start]) {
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
        return number_description(c_.text().substr(start, c_.position() - start));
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
    const std::size_t start = c_.position();
    const char c = c_.peek();
    if (c != '[' && c != '{' && c != '"' && !c_.skip_value(0)) return false;
    return c_.fault(
        "invalid type: " + describe_value(start) + ", expected " + std::string(expected), start);
  }

  bool is_null_ahead() const { return c_.ahead("null"); }

  // Reads the members of an object (the current character is its "{"), handing each member
  // name to `read_member`, which reads the value of a known member and answers true, or
  // answers false for a member to be skipped. `fields` are the known members: each may
  // appear once, and those in `required` must have appeared at the end.
  template <typename ReadMember>
  bool read_record(std::span<Field> fields, std::span<const std::string_view> required, int depth,
                   ReadMember read_member) {
    if (depth >= kMaxJsonDepth) return c_.fault("recursion limit exceeded");
    c_.consume('{');
    bool first = true;
    while (true) {
      c_.skip_white_space();
      if (c_.at_end()) return c_.eof_fault("an object");
      if (c_.peek() == '}') {
        if (!first) return c_.fault("trailing comma");
        break;
      }
      const std::size_t key_start = c_.position();
      if (c_.peek() != '"') return c_.fault("key must be a string");
      std::string key;
      if (!c_.read_string(&key)) return false;
      c_.skip_white_space();
      if (c_.at_end()) return c_.eof_fault("an object");
      if (!c_.consume(':')) return c_.fault("expected `:`");
      if (!c_.value_ahead()) return false;
      bool known = false;
      for (auto& field : fields) {
        if (field.name != key) continue;
        if (field.seen) return c_.fault("duplicate field `" + key + "`", key_start);
        field.seen = known = true;
      }
      if (!(known ? read_member(key, depth) : c_.skip_value(depth))) return false;
      c_.skip_white_space();
      if (c_.at_end()) return c_.eof_fault("an object");
      if (c_.peek() == '}') break;
      if (!c_.consume(',')) return c_.fault("expected `,` or `}`");
      first = false;
    }
    for (const auto name : required) {
      for (const auto& field : fields) {
        if (field.name == name && !field.seen) {
          return c_.fault("missing field `" + std::string(name) + "`");
        }
      }
    }
    c_.consume('}');
    return true;
  }

  bool read_response(Response& out) {
    if (c_.at_end()) return c_.eof_fault("a value");
    if (c_.peek() != '{') return type_fault("struct Response");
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
    if (is_null_ahead()) return c_.read_literal("null");
    if (c_.peek() != '{') return type_fault("struct LoginResponse");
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
    if (is_null_ahead()) return c_.read_literal("null");
    if (c_.peek() != '[') return type_fault("a sequence");
    if (depth >= kMaxJsonDepth) return c_.fault("recursion limit exceeded");
    std::vector<ErrorDetail> details;
    c_.consume('[');
    c_.skip_white_space();
    if (!c_.consume(']')) {
      while (true) {
        if (!c_.value_ahead()) return false;
        if (c_.peek() == ']') return c_.fault("trailing comma");
        if (!read_error_detail(details.emplace_back(), depth + 1)) return false;
        c_.skip_white_space();
        if (c_.at_end()) return c_.eof_fault("a list");
        if (c_.consume(']')) break;
        if (!c_.consume(',')) return c_.fault("expected `,` or `]`");
      }
    }
    out = std::move(details);
    return true;
  }

  bool read_error_detail(ErrorDetail& out, int depth) {
    if (c_.peek() != '{') return type_fault("struct ErrorDetail");
    Field fields[] = {{"message"}, {"parameter"}};
    return read_record(fields, {}, depth, [&](const std::string& key, int) {
      return read_optional_string(key == "message" ? out.message : out.parameter);
    });
  }

  bool read_optional_string(std::optional<std::string>& out) {
    if (is_null_ahead()) return c_.read_literal("null");
    std::string text;
    if (!read_text(text)) return false;
    out = std::move(text);
    return true;
  }

  bool read_text(std::string& out) {
    if (c_.peek() != '"') return type_fault("a string");
    return c_.read_string(&out);
  }

  bool read_u16(std::uint16_t& out) {
    const char c = c_.peek();
    if (c != '-' && (c < '0' || c > '9')) return type_fault("u16");
    const std::size_t start = c_.position();
    if (!c_.skip_number()) return false;
    const auto number = c_.text().substr(start, c_.position() - start);
    if (!is_integer(number)) {
      return c_.fault("invalid type: " + number_description(number) + ", expected u16", start);
    }
    std::int64_t value = 0;
    const auto [end, ec] = std::from_chars(number.data(), number.data() + number.size(), value);
    if (ec != std::errc() || end != number.data() + number.size()) {
      return c_.fault("number out of range", start);
    }
    if (value < 0 || value > 65535) {
      return c_.fault("invalid value: integer `" + std::string(number) + "`, expected u16", start);
    }
    out = static_cast<std::uint16_t>(value);
    return true;
  }

  JsonCursor c_;
};

}  // namespace

Result<Response> parse_response(std::string_view text) { return ResponseReader(text).read(); }

}  // namespace kelu
