// The access list's grants, by plug-in, and the check of one command against them.

#include "access_list.hpp"

#include <algorithm>
#include <array>

namespace kelu {
namespace {

struct PluginGrants {
  std::string_view plugin;
  std::string_view window_pattern;
  std::vector<std::string_view> commands;
};

// The grants by plug-in. Window commands: the read-only and internal ones of the window
// plug-in's default set plus the actions show, hide, set_focus and close. "shell_version" is
// the app plug-in's query of the shell's own version. The secure store keeps the page's
// session and device tokens. "bytes" is the shell's hand-over of an answer's bytes to the page.
const std::vector<PluginGrants>& grant_table() {
  static const std::vector<PluginGrants> table = {
      {"window",
       "main",
       {"available_monitors",
        "close",
        "current_monitor",
        "cursor_position",
        "get_all_windows",
        "hide",
        "inner_position",
        "inner_size",
        "internal_toggle_maximize",
        "is_closable",
        "is_decorated",
        "is_enabled",
        "is_focused",
        "is_fullscreen",
        "is_maximizable",
        "is_maximized",
        "is_minimizable",
        "is_minimized",
        "is_resizable",
        "is_visible",
        "monitor_from_point",
        "outer_position",
        "outer_size",
        "primary_monitor",
        "scale_factor",
        "set_focus",
        "show",
        "theme",
        "title"}},
      {"menu",
       "main",
       {"append",
        "create_default",
        "get",
        "insert",
        "is_checked",
        "is_enabled",
        "items",
        "new",
        "popup",
        "prepend",
        "remove",
        "remove_at",
        "set_accelerator",
        "set_as_app_menu",
        "set_as_help_menu_for_nsapp",
        "set_as_window_menu",
        "set_as_windows_menu_for_nsapp",
        "set_checked",
        "set_enabled",
        "set_icon",
        "set_text",
        "text"}},
      {"tray",
       "main",
       {"get_by_id", "new", "remove_by_id", "set_icon", "set_icon_as_template", "set_menu",
        "set_show_menu_on_left_click", "set_temp_dir_path", "set_title", "set_tooltip",
        "set_visible"}},
      {"path",
       "main",
       {"basename", "dirname", "extname", "is_absolute", "join", "normalize", "resolve",
        "resolve_directory"}},
      {"os",
       "main",
       {"arch", "exe_extension", "family", "hostname", "locale", "os_type", "platform", "version"}},
      {"app", "main", {"app_show", "default_window_icon", "name", "version", "shell_version"}},
      {"webview",
       "main",
       {"get_all_webviews", "internal_toggle_devtools", "webview_position", "webview_show",
        "webview_size"}},
      {"image", "main", {"from_bytes", "from_path", "new", "rgba", "size"}},
      {"dialog", "main", {"ask", "confirm", "message", "open", "save"}},
      {"event", "main", {"emit", "emit_to", "listen", "unlisten"}},
      {"bytes", "main", {"take"}},
      {"updater", "main", {"check", "download", "download_and_install", "install"}},
      {"autostart", "main", {"disable", "enable", "is_enabled"}},
      {"opener", "main", {"open_url", "reveal_item_in_dir"}},
      {"process", "main", {"exit", "restart"}},
      {"prevent-default", "*", {"keyboard", "pointer"}},
      {"resources", "main", {"close"}},
      {"secure-store", "main", {"delete", "get", "set"}},
  };
  return table;
}

constexpr std::array<std::string_view, 4> opener_allow = {"mailto:*", "tel:*", "http://*",
                                                          "https://*"};

}  // namespace

AccessList AccessList::application() {
  AccessList list;
  for (const auto& plugin : grant_table()) {
    for (const auto command : plugin.commands) {
      list.entries_.push_back(
          Entry{"plugin:" + std::string(plugin.plugin) + "|" + std::string(command),
                {CommandGrant{std::string(plugin.window_pattern)}}});
    }
  }
  return list;
}

Result<void> AccessList::check(std::string_view key, std::string_view window_label,
                               std::string_view /*webview_label: no grant names web views*/,
                               PageOrigin origin) const {
  if (!key.starts_with("plugin:")) return {};
  const auto entry =
      std::find_if(entries_.begin(), entries_.end(), [&](const Entry& e) { return e.key == key; });
  if (entry != entries_.end() && origin == PageOrigin::application) {
    for (const auto& grant : entry->grants) {
      if (glob_match(grant.window_pattern, window_label)) return {};
    }
  }
  return fail("Command " + std::string(key) + " not allowed by ACL");
}

std::vector<std::string_view> AccessList::keys() const {
  std::vector<std::string_view> keys;
  keys.reserve(entries_.size());
  for (const auto& entry : entries_) keys.emplace_back(entry.key);
  return keys;
}

bool url_in_opener_scope(std::string_view url) {
  return std::any_of(opener_allow.begin(), opener_allow.end(),
                     [&](std::string_view pattern) { return glob_match(pattern, url); });
}

bool glob_match(std::string_view pattern, std::string_view text) {
  // Iterative match with one backtrack point: the last "*" seen.
  std::size_t p = 0, t = 0, star = std::string_view::npos, resume = 0;
  while (t < text.size()) {
    if (p < pattern.size() && pattern[p] != '*' && pattern[p] == text[t]) {
      ++p;
      ++t;
    } else if (p < pattern.size() && pattern[p] == '*') {
      star = p++;
      resume = t;
    } else if (star != std::string_view::npos) {
      p = star + 1;
      t = ++resume;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == '*') ++p;
  return p == pattern.size();
}

}  // namespace kelu
