// Tests of the navigation rule.

#include "shell/navigation.hpp"

#include <gtest/gtest.h>

namespace kelu {
namespace {

TEST(NavigationTest, ThePageStaysInTheApplicationsOrigin) {
  using enum NavigationKind;
  const struct {
    const char* url;
    NavigationKind kind;
    bool allow, external;
  } cases[] = {
      {"kelu://app/index.html", load, true, false},
      {"kelu://app/main/train-ai?x=1#y", link_click, true, false},
      {"kelu://app", load, true, false},
      {"about:blank", load, true, false},
      {"data:text/html,<p>frame</p>", load, true, false},
      {"kelu://application/index.html", load, false, false},
      {"kelu://app.evil/index.html", load, false, false},
      {"kelu://app/index.html", new_window, false, false},
      {"https://example.test/", load, false, false},
      {"https://example.test/", link_click, false, true},
      {"HTTP://example.test/", new_window, false, true},
      {"mailto:a@example.test", new_window, false, true},
      {"tel:+49", link_click, false, true},
      {"file:///etc/passwd", link_click, false, false},
      {"javascript:alert(1)", new_window, false, false},
      {"data:text/html,<p>window</p>", new_window, false, false},
      {"kelu-ai-desktop://login/callback", link_click, false, false},
  };
  for (const auto& c : cases) {
    const auto verdict = decide_navigation(c.url, c.kind);
    EXPECT_EQ(verdict.allow, c.allow) << c.url;
    EXPECT_EQ(verdict.open_externally, c.external) << c.url;
  }
}

}  // namespace
}  // namespace kelu
