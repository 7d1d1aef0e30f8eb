// The launch's automation switch: only a build with automation is driven, and a launch without
// it leaves the web engine no inspector endpoint to open.
#include "start/automation_switch.hpp"

#include <gtest/gtest.h>

#include <cstdlib>

#include "automation.hpp"

namespace kelu {
namespace {

TEST(AutomationSwitchTest, OnlyABuildWithAutomationIsDrivenAndOnlyWhenAsked) {
  const struct {
    bool requested, built, enabled, notice;
  } cases[] = {
      {true, true, true, false},
      {true, false, false, true},  // the installed program, started with --automation
      {false, true, false, false},
      {false, false, false, false},
  };
  for (const auto& c : cases) {
    const AutomationChoice choice = choose_automation(c.requested, c.built);
    EXPECT_EQ(choice.enabled, c.enabled) << c.requested << c.built;
    EXPECT_EQ(choice.notice.has_value(), c.notice) << c.requested << c.built;
  }
  EXPECT_EQ(choose_automation(true, false).notice, kAutomationRefusedText);
}

TEST(AutomationSwitchTest, ALaunchWithoutAutomationRemovesTheInspectorServers) {
  ::setenv("WEBKIT_INSPECTOR_SERVER", "127.0.0.1:9222", 1);
  ::setenv("WEBKIT_INSPECTOR_HTTP_SERVER", "127.0.0.1:9223", 1);
  EXPECT_FALSE(start_automation(false));
  EXPECT_EQ(std::getenv("WEBKIT_INSPECTOR_SERVER"), nullptr);
  EXPECT_EQ(std::getenv("WEBKIT_INSPECTOR_HTTP_SERVER"), nullptr);

  // The tests' builds keep the driver's server when asked for automation.
  ::setenv("WEBKIT_INSPECTOR_SERVER", "127.0.0.1:9222", 1);
  EXPECT_EQ(start_automation(true), automation_built);
  EXPECT_EQ(std::getenv("WEBKIT_INSPECTOR_SERVER") != nullptr, automation_built);
  ::unsetenv("WEBKIT_INSPECTOR_SERVER");
}

}  // namespace
}  // namespace kelu
