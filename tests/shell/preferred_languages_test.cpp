// Tests of the preferred languages from the locale variables.

#include "shell/preferred_languages.hpp"

#include <gtest/gtest.h>

#include <map>

namespace kelu {
namespace {

std::vector<std::string> languages_for(std::map<std::string, std::string, std::less<>> env) {
  return preferred_languages([&](std::string_view name) -> std::optional<std::string> {
    const auto it = env.find(name);
    return it == env.end() ? std::nullopt : std::optional(it->second);
  });
}

TEST(PreferredLanguagesTest, FollowTheFirstLocaleVariableThatNamesALanguage) {
  using List = std::vector<std::string>;
  EXPECT_EQ(languages_for({{"LANG", "de_DE.UTF-8"}}), List({"de-DE"}));
  EXPECT_EQ(languages_for({{"LANG", "pt_BR@euro"}}), List({"pt-BR"}));
  EXPECT_EQ(languages_for({{"LANGUAGE", "fr_FR:en_US:fr_FR"}, {"LANG", "de_DE"}}),
            List({"fr-FR", "en-US"}));
  EXPECT_EQ(languages_for({{"LANGUAGE", ""}, {"LC_ALL", "ja_JP.UTF-8"}, {"LANG", "de_DE"}}),
            List({"ja-JP"}));
  EXPECT_EQ(languages_for({{"LC_MESSAGES", "vi_VN"}, {"LANG", "de_DE"}}), List({"vi-VN"}));
  EXPECT_EQ(languages_for({{"LC_ALL", "C"}, {"LANG", "zh_TW.UTF-8"}}), List({"zh-TW"}));
  EXPECT_EQ(languages_for({{"LANG", "C.UTF-8"}}), List());
  EXPECT_EQ(languages_for({{"LANG", "POSIX"}}), List());
  EXPECT_EQ(languages_for({}), List());
  EXPECT_EQ(languages_for({{"LANG", "en"}}), List({"en"}));
}

}  // namespace
}  // namespace kelu
