// The launch's automation switch.
#include "start/automation_switch.hpp"

#include <cstdlib>
#include <iostream>

#include "automation.hpp"

namespace kelu {

AutomationChoice choose_automation(bool requested, bool built) {
  if (requested && !built) return {false, std::string(kAutomationRefusedText)};
  return {requested, std::nullopt};
}

bool start_automation(bool requested) {
  const AutomationChoice choice = choose_automation(requested, automation_built);
  if (choice.notice) std::cerr << *choice.notice << '\n';
  if (!choice.enabled) {
    ::unsetenv("WEBKIT_INSPECTOR_SERVER");
    ::unsetenv("WEBKIT_INSPECTOR_HTTP_SERVER");
  }
  return choice.enabled;
}

}  // namespace kelu
