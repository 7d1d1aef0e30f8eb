// Tests of finding the deep link among a launch's arguments.

#include "shell/instance/deep_link.hpp"

#include <gtest/gtest.h>

namespace kelu {
namespace {

const std::vector<std::string> schemes = {"kelu-ai-desktop"};
const std::string exe = "/opt/kelu/KELU_AI";

struct Case {
  std::vector<std::string> arguments;
  std::optional<std::string> link;
};

TEST(DeepLinkOf, TakesOnlyTheExecutableAndOneUrlOfTheScheme) {
  const Case cases[] = {
      {{exe, "kelu-ai-desktop://login/callback?token=t"},
       "kelu-ai-desktop://login/callback?token=t"},
      // The parser lower-cases the scheme before it is compared.
      {{exe, "KELU-AI-Desktop://login/callback?token=t"},
       "kelu-ai-desktop://login/callback?token=t"},
      {{exe, "kelu-ai-desktop:"}, "kelu-ai-desktop:"},
      {{exe}, std::nullopt},
      {{}, std::nullopt},
      {{exe, "kelu-ai-desktop://login/callback?token=t", "more"}, std::nullopt},
      {{exe, "--automation", "kelu-ai-desktop://login/callback?token=t"}, std::nullopt},
      {{exe, "https://login/callback?token=t"}, std::nullopt},
      {{exe, "kelu-ai-desktopx://login"}, std::nullopt},
      {{exe, "kelu-ai-desktop"}, std::nullopt},
      {{exe, "not a url"}, std::nullopt},
      {{exe, ""}, std::nullopt},
      {{exe, "kelu-ai-desktop://[broken/"}, std::nullopt},
  };
  for (const auto& c : cases) {
    const std::string shown = c.arguments.size() > 1 ? c.arguments[1] : "(none)";
    EXPECT_EQ(deep_link_of(c.arguments, schemes), c.link) << shown;
  }
}

TEST(DeepLinkOf, CarriesNothingWithoutConfiguredSchemes) {
  EXPECT_EQ(deep_link_of({exe, "kelu-ai-desktop://login"}, {}), std::nullopt);
}

}  // namespace
}  // namespace kelu
