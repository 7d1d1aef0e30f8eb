#include "platform/utf16_text.hpp"

#include <gtest/gtest.h>

namespace kelu {
namespace {

TEST(Utf16TextTest, OnlyTrailingNulsAreRemoved) {
  const std::u16string full(128, u'x');  // a fixed buffer filled without a terminator
  const struct {
    std::u16string units;
    std::string text;
  } cases[] = {
      {full, std::string(128, 'x')},
      {std::u16string(u"GPU\0\0\0", 6), "GPU"},
      {std::u16string(u"A\0B\0", 4), std::string("A\0B", 3)},
      {std::u16string(4, u'\0'), ""},
      {u"\u00e9\u4e2d", "\xC3\xA9\xE4\xB8\xAD"},
      {u"\U0001F600", "\xF0\x9F\x98\x80"},
      {std::u16string{u'a', char16_t(0xD800), u'b'},
       "a\xEF\xBF\xBD"
       "b"},
      {std::u16string{char16_t(0xDC00), u'\0'}, "\xEF\xBF\xBD"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(utf8_without_trailing_nuls(c.units), c.text);
  }
}

TEST(Utf16TextTest, Utf8BecomesUtf16WithIllFormedBytesReplaced) {
  EXPECT_EQ(utf16_from_utf8("a\xC3\xA9\xF0\x9F\x98\x80"), u"a\u00e9\U0001F600");
  EXPECT_EQ(utf16_from_utf8(std::string("x\0y", 3)), std::u16string(u"x\0y", 3));
  EXPECT_EQ(utf16_from_utf8("\xFF"
                            "a\xE4\xB8"),
            u"\uFFFDa\uFFFD");
  EXPECT_EQ(utf8_from_utf16(utf16_from_utf8("\xE4\xB8\xAD\xF0\x9F\x98\x80")),
            "\xE4\xB8\xAD\xF0\x9F\x98\x80");
}

}  // namespace
}  // namespace kelu
