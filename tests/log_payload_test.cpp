// The page log payload rule: strict JSON, text and invalid UTF-8.

#include "log_payload.hpp"

#include <gtest/gtest.h>

#include <string>

namespace kelu {
namespace {

std::string nested_arrays(int depth) { return std::string(depth, '[') + std::string(depth, ']'); }

struct PayloadCase {
  std::string input;
  std::string payload;
};

TEST(LogPayloadTest, JsonLinesPassUnchangedOtherLinesBecomeStrings) {
  const PayloadCase cases[] = {
      // JSON values of every kind pass unchanged, surrounding JSON white space kept.
      PayloadCase{"42", "42"},
      PayloadCase{"true", "true"},
      PayloadCase{"null", "null"},
      PayloadCase{"-0.5e+10", "-0.5e+10"},
      PayloadCase{"\"quoted\"", "\"quoted\""},
      PayloadCase{R"({"status": "initializing","message": "Starting container zorvane-1"})",
                  R"({"status": "initializing","message": "Starting container zorvane-1"})"},
      PayloadCase{" \t\r\n[1, {\"a\": []}]\n", " \t\r\n[1, {\"a\": []}]\n"},
      PayloadCase{R"("\ud83d\ude00 \u00e9 \/")", R"("\ud83d\ude00 \u00e9 \/")"},
      PayloadCase{nested_arrays(127), nested_arrays(127)},
      // Anything else is written as a JSON string.
      PayloadCase{"[Docker] Starting Docker...", R"("[Docker] Starting Docker...")"},
      PayloadCase{"", R"("")"},
      PayloadCase{"   ", R"("   ")"},
      PayloadCase{R"({"a":1} x)", R"("{\"a\":1} x")"},
      PayloadCase{"line one\nline two", R"("line one\nline two")"},
      PayloadCase{nested_arrays(128), "\"" + nested_arrays(128) + "\""},
      PayloadCase{"\xEF\xBB\xBF{}", "\"\xEF\xBB\xBF{}\""},
      PayloadCase{"01", R"("01")"},
      PayloadCase{"1.", R"("1.")"},
      PayloadCase{"+1", R"("+1")"},
      PayloadCase{"NaN", R"("NaN")"},
      PayloadCase{"'a'", R"("'a'")"},
      PayloadCase{"[1,]", R"("[1,]")"},
      PayloadCase{"{\"a\" 1}", R"("{\"a\" 1}")"},
      PayloadCase{"\"\\ud800\"", R"("\"\\ud800\"")"},
      PayloadCase{"\"tab\there\"", R"("\"tab\there\"")"},
      PayloadCase{"\f1", R"("\f1")"},  // form feed is not JSON white space
      PayloadCase{"a\\b\"c/d", R"("a\\b\"c/d")"},
      PayloadCase{std::string("\x01\x08\x0b\x1f\x7f", 5), R"("\u0001\b\u000b\u001f)"
                                                          "\x7f\""},
      PayloadCase{std::string("nul\0byte", 8), R"("nul\u0000byte")"},
      PayloadCase{"caf\xC3\xA9 \xE2\x82\xAC", "\"caf\xC3\xA9 \xE2\x82\xAC\""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(log_payload(c.input), c.payload) << ::testing::PrintToString(c.input);
  }
}

// Ill-formed UTF-8 is never passed on: each maximal ill-formed subpart becomes U+FFFD.
TEST(LogPayloadUtf8Test, IllFormedSequencesBecomeReplacementCharacters) {
  const std::string r = "\xEF\xBF\xBD";
  const struct {
    std::string input;
    std::string payload;
  } cases[] = {
      {"a\xFFz", "\"a" + r + "z\""},
      {"\xC0\xAF", "\"" + r + r + "\""},                  // overlong lead bytes
      {"\xE2\x82", "\"" + r + "\""},                      // truncated at the end
      {"\xE2\x82z", "\"" + r + "z\""},                    // truncated inside
      {"\xED\xA0\x80", "\"" + r + r + r + "\""},          // encoded surrogate
      {"\xF4\x90\x80\x80", "\"" + r + r + r + r + "\""},  // above U+10FFFF
      {"\"\xFF\"", "\"\\\"" + r + "\\\"\""},  // a JSON string with a bad byte is no JSON
  };
  for (const auto& c : cases) {
    EXPECT_EQ(log_payload(c.input), c.payload) << testing::PrintToString(c.input);
  }
}

}  // namespace
}  // namespace kelu
