// The strict JSON cursor: the RFC 8259 grammar steps that the strict JSON readers share. Pure;
// a cursor belongs to one thread at a time.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace kelu {

// Arrays and objects nested this deep or deeper do not count as JSON.
inline constexpr int kMaxJsonDepth = 128;

// The first fault a cursor met: what went wrong ("invalid number") and the byte it was met at.
struct JsonFault {
  std::string what;
  std::size_t at = 0;
};

// A position in a JSON text. Each step either succeeds or records the first fault and answers
// false; a fault recorded once stays the first. Strings are read as bytes: the caller checks
// that the text is UTF-8.
class JsonCursor {
 public:
  explicit JsonCursor(std::string_view text) : s_(text) {}

  std::string_view text() const { return s_; }
  std::size_t position() const { return pos_; }
  bool at_end() const { return pos_ >= s_.size(); }
  // The current character; not at the end.
  char peek() const { return s_[pos_]; }
  bool ahead(std::string_view word) const { return s_.substr(pos_, word.size()) == word; }

  void skip_white_space();
  // Steps over `c` when it is the current character.
  bool consume(char c);

  const std::optional<JsonFault>& first_fault() const { return fault_; }
  // Records the fault at byte `at` (the current position when not given); always false.
  bool fault(std::string_view what, std::optional<std::size_t> at = std::nullopt);
  // "EOF while parsing " + `what`; always false.
  bool eof_fault(std::string_view what);

  // Skips white space up to a value; the end of the text there is a fault.
  bool value_ahead();
  // Reads `word` ("true", "false", "null") character by character.
  bool read_literal(std::string_view word);
  // Skips one number: "-"? (0 | [1-9][0-9]*) ("." [0-9]+)? ([eE] [+-]? [0-9]+)?
  bool skip_number();
  // Skips one well-formed value of any type; containers nested as deep as `depth` + 1.
  bool skip_value(int depth);
  // Reads a string (the current character is its opening quotation mark) into `out` with its
  // escapes decoded, or only checks it when `out` is null.
  bool read_string(std::string* out);

 private:
  bool skip_digits();
  bool skip_container(char close, std::string_view what, int depth);
  std::optional<char32_t> read_hex4();
  std::optional<char32_t> read_unicode_escape();

  std::string_view s_;
  std::size_t pos_ = 0;
  std::optional<JsonFault> fault_;
};

}  // namespace kelu
