// Tests of the invoke key: its Z85 text and its comparison.

#include "shell/invoke_key.hpp"

#include <gtest/gtest.h>

#include <array>

namespace kelu {
namespace {

TEST(InvokeKeyTest, Z85MatchesTheReferenceVector) {
  const std::array<std::uint8_t, 8> hello = {0x86, 0x4F, 0xD2, 0x6F, 0xB5, 0x59, 0xF7, 0x5B};
  EXPECT_EQ(z85_encode(hello), "HelloWorld");
  const std::array<std::uint8_t, 4> zeros{}, ones = {0xff, 0xff, 0xff, 0xff};
  EXPECT_EQ(z85_encode(zeros), "00000");
  EXPECT_EQ(z85_encode(ones), "%nSc0");
  EXPECT_EQ(z85_encode(std::span<const std::uint8_t>()), "");
  const std::array<std::uint8_t, 3> odd{};
  EXPECT_FALSE(z85_encode(odd).has_value());
}

TEST(InvokeKeyTest, EachKeyIsTwentyCharactersAndNew) {
  const auto first = make_invoke_key();
  const auto second = make_invoke_key();
  EXPECT_EQ(first.size(), 20u);
  EXPECT_NE(first, second);
  EXPECT_TRUE(invoke_key_matches(first, first));
  EXPECT_FALSE(invoke_key_matches(second, first));
  EXPECT_FALSE(invoke_key_matches(first.substr(0, 19), first));
  EXPECT_FALSE(invoke_key_matches("", first));
}

}  // namespace
}  // namespace kelu
