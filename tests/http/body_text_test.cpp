#include "http/body_text.hpp"

#include <gtest/gtest.h>

#include <string>

namespace kelu {
namespace {

TEST(BodyTextTest, DecodesTheCharsetOfTheContentType) {
  const struct {
    std::string body;
    std::string content_type;
    std::string text;
  } cases[] = {
      // No charset, or a header that is not an ASCII media type: UTF-8.
      {"caf\xC3\xA9", "", "caf\xC3\xA9"},
      {"caf\xC3\xA9", "application/json", "caf\xC3\xA9"},
      {"caf\xE9", "application/json", "caf\xEF\xBF\xBD"},
      {"caf\xE9", "json; charset=latin1", "caf\xEF\xBF\xBD"},
      {"caf\xE9", "text/plain; charset=latin1\xC3\xA9", "caf\xEF\xBF\xBD"},
      // windows-1252 under its labels, case and blanks aside, quoted or not.
      {"caf\xE9", "application/json; charset=ISO-8859-1", "caf\xC3\xA9"},
      {"caf\xE9", "application/json;charset=\"Latin1\"", "caf\xC3\xA9"},
      {"caf\xE9", "text/plain; format=flowed; CHARSET = us-ascii ", "caf\xC3\xA9"},
      {"\x80\x9F\x81", "text/plain; charset=windows-1252", "\xE2\x82\xAC\xC5\xB8\xC2\x81"},
      // A label that names nothing known here: UTF-8.
      {"caf\xC3\xA9", "text/plain; charset=no-such-encoding", "caf\xC3\xA9"},
      // UTF-16, with a surrogate pair, an unpaired surrogate and an odd last byte.
      {std::string("a\0\x3D\xD8\x00\xDE", 6), "text/plain; charset=utf-16le", "a\xF0\x9F\x98\x80"},
      {std::string("\0a\xD8\x3D\0b", 6), "text/plain; charset=UTF-16BE",
       "a\xEF\xBF\xBD"
       "b"},
      {std::string("a\0b", 3), "text/plain; charset=utf-16", "a\xEF\xBF\xBD"},
      // A byte-order mark decides over the header and is removed.
      {"\xEF\xBB\xBF{}", "text/plain; charset=utf-16le", "{}"},
      {std::string("\xFF\xFE{\0}\0", 6), "application/json", "{}"},
      {std::string("\xFE\xFF\0{\0}", 6), "text/plain; charset=latin1", "{}"},
      // Ill-formed UTF-8: one U+FFFD per maximal ill-formed subpart.
      {"a\xF0\x9F\x98"
       "b\xED\xA0\x80",
       "",
       "a\xEF\xBF\xBD"
       "b\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(decode_body_text(c.body, c.content_type), c.text) << c.content_type;
  }
}

}  // namespace
}  // namespace kelu
