// The "prevent-default" plug-in, which the page view consults for the context menu.
// Immutable after construction; any thread.

#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "shell/plugin.hpp"

namespace kelu {

// The groups of the web view's built-in actions that the page can have cancelled, one bit each.
enum class DefaultAction : std::uint32_t {
  find = 1u << 0,            // Ctrl+F, Ctrl+G, Ctrl+Shift+G, F3
  caret_browsing = 1u << 1,  // F7
  dev_tools = 1u << 2,       // F12, Ctrl+Shift+I, Ctrl+Shift+J, Ctrl+Shift+C
  downloads = 1u << 3,       // Ctrl+J
  focus_move = 1u << 4,      // F6, Ctrl+L, Alt+D
  reload = 1u << 5,          // F5, Ctrl+F5, Shift+F5, Ctrl+R, Ctrl+Shift+R
  source = 1u << 6,          // Ctrl+U
  open = 1u << 7,            // Ctrl+O
  print = 1u << 8,           // Ctrl+P, Ctrl+Shift+P
  context_menu = 1u << 9,    // the pointer's context menu
};

// Every group (1023).
inline constexpr std::uint32_t all_default_actions = (1u << 10) - 1;

// The "prevent-default" plug-in: a page script that cancels the default action of the keys of
// the chosen groups and, with DefaultAction::context_menu, of the context menu. It reports
// nothing to the native side, so it has no page commands.
//
// Thread contract: immutable after construction; any thread.
class DefaultActionService : public PluginService {
 public:
  explicit DefaultActionService(std::uint32_t flags);

  bool handle(PluginCall&) override { return false; }
  std::vector<std::string> page_scripts() const override;

  bool suppresses(DefaultAction action) const {
    return (flags_ & static_cast<std::uint32_t>(action)) != 0;
  }

 private:
  std::uint32_t flags_;
};

}  // namespace kelu
