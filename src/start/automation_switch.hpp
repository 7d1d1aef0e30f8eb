// Whether this launch may be driven by WebKitWebDriver: only a build made for tests may, and
// only when started with "--automation". Main thread, before the window toolkit starts.
#pragma once

#include <optional>
#include <string>

namespace kelu {

// The notice of a build without automation that was started with "--automation".
inline constexpr char kAutomationRefusedText[] =
    "--automation is ignored: this build of Kelu AI cannot be driven by a WebDriver (only builds "
    "made with KELU_AUTOMATION=ON can); it runs without automation";

struct AutomationChoice {
  bool enabled = false;
  // Printed on standard error when set.
  std::optional<std::string> notice;
};

// The launch's automation: enabled when it was `requested` and the build has it (`built`),
// with the notice above when requested of a build without it. Pure function.
AutomationChoice choose_automation(bool requested, bool built);

// Decides as above for this build, prints the notice, and unless automation is enabled removes
// the web engine's inspector server variables (WEBKIT_INSPECTOR_SERVER,
// WEBKIT_INSPECTOR_HTTP_SERVER) from the environment, so that no endpoint that could drive the
// page is ever opened. Answers whether automation is enabled. Main thread, before any other
// thread or the web engine starts.
bool start_automation(bool requested);

}  // namespace kelu
