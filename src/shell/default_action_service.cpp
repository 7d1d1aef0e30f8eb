// The "prevent-default" plug-in's page script.

#include "shell/default_action_service.hpp"

#include <array>
#include <nlohmann/json.hpp>
#include <string_view>

namespace kelu {
namespace {

struct KeyCombination {
  std::string_view key;  // KeyboardEvent.key, lower-cased
  bool ctrl = false;
  bool shift = false;
  bool alt = false;
};

struct Group {
  DefaultAction action;
  std::vector<KeyCombination> keys;
};

const std::array<Group, 9>& key_groups() {
  static const std::array<Group, 9> groups = {{
      {DefaultAction::find, {{"f", true}, {"g", true}, {"g", true, true}, {"f3"}}},
      {DefaultAction::caret_browsing, {{"f7"}}},
      {DefaultAction::dev_tools,
       {{"f12"}, {"i", true, true}, {"j", true, true}, {"c", true, true}}},
      {DefaultAction::downloads, {{"j", true}}},
      {DefaultAction::focus_move, {{"f6"}, {"l", true}, {"d", false, false, true}}},
      {DefaultAction::reload,
       {{"f5"}, {"f5", true}, {"f5", false, true}, {"r", true}, {"r", true, true}}},
      {DefaultAction::source, {{"u", true}}},
      {DefaultAction::open, {{"o", true}}},
      {DefaultAction::print, {{"p", true}, {"p", true, true}}},
  }};
  return groups;
}

// `__KEYS__` and `__CONTEXT_MENU__` are replaced by JSON values.
constexpr std::string_view script_template = R"js((() => {
  "use strict";
  const keys = __KEYS__;
  const contextMenu = __CONTEXT_MENU__;
  const matches = (event, k) =>
    typeof event.key === "string" && event.key.toLowerCase() === k.key &&
    event.ctrlKey === k.ctrl && event.shiftKey === k.shift && event.altKey === k.alt &&
    !event.metaKey;
  window.addEventListener("keydown", (event) => {
    if (keys.some((k) => matches(event, k))) event.preventDefault();
  }, true);
  if (contextMenu) window.addEventListener("contextmenu", (event) => event.preventDefault(), true);
})();)js";

}  // namespace

DefaultActionService::DefaultActionService(std::uint32_t flags) : flags_(flags) {}

std::vector<std::string> DefaultActionService::page_scripts() const {
  nlohmann::json keys = nlohmann::json::array();
  for (const auto& group : key_groups()) {
    if (!suppresses(group.action)) continue;
    for (const auto& k : group.keys) {
      keys.push_back({{"key", k.key}, {"ctrl", k.ctrl}, {"shift", k.shift}, {"alt", k.alt}});
    }
  }
  std::string script(script_template);
  const auto put = [&script](std::string_view placeholder, const std::string& value) {
    script.replace(script.find(placeholder), placeholder.size(), value);
  };
  put("__KEYS__", keys.dump());
  put("__CONTEXT_MENU__", suppresses(DefaultAction::context_menu) ? "true" : "false");
  return {script};
}

}  // namespace kelu
