// The UTF-8 text checks and repair: which texts are well-formed, and how the lossy repair
// replaces each maximal ill-formed subpart with one U+FFFD.
#include "utf8.hpp"

#include <gtest/gtest.h>

#include <string>

namespace kelu {
namespace {

using namespace std::string_literals;

const std::string kFFFD(kReplacementCharacter);

struct LossyCase {
  std::string input;
  std::string repaired;
};

TEST(Utf8Test, LossyRepairReplacesEachMaximalIllFormedSubpart) {
  const LossyCase cases[] = {
      // Well-formed texts come back unchanged, control characters and NUL included.
      {"", ""},
      {"plain text\n\t\r\0end"s, "plain text\n\t\r\0end"s},
      {"\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80", "\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80"},
      {"\xEF\xBF\xBD", "\xEF\xBF\xBD"},
      // A lone continuation byte or a byte that never starts a sequence: one each.
      {"a\x80z", "a" + kFFFD + "z"},
      {"\xFF\xFE", kFFFD + kFFFD},
      // A sequence cut short by its end or by another character: one for the whole start.
      {"\xC3", kFFFD},
      {"\xC3(", kFFFD + "("},
      {"\xE2\x82", kFFFD},
      {"\xF0\x9F\x98 x", kFFFD + " x"},
      // Overlong forms, surrogates and values above U+10FFFF: one per byte.
      {"\xC0\xAF", kFFFD + kFFFD},
      {"\xE0\x80\xAF", kFFFD + kFFFD + kFFFD},
      {"\xED\xA0\x80", kFFFD + kFFFD + kFFFD},
      {"\xF4\x90\x80\x80", kFFFD + kFFFD + kFFFD + kFFFD},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(lossy_utf8(c.input), c.repaired) << testing::PrintToString(c.input);
    EXPECT_EQ(is_valid_utf8(c.input), c.input == c.repaired) << testing::PrintToString(c.input);
    EXPECT_TRUE(is_valid_utf8(lossy_utf8(c.input))) << testing::PrintToString(c.input);
  }
}

}  // namespace
}  // namespace kelu
