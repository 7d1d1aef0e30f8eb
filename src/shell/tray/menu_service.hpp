// The "menu" plug-in: the native menus the page makes for its tray icon. Main thread only.

#pragma once

#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "result.hpp"
#include "shell/app_builder.hpp"
#include "shell/resource_table.hpp"

namespace kelu {

// The event raised in the page when a plain menu item is activated: {"id": item id}.
inline constexpr std::string_view menu_event = "menu://event";

// One entry of a native menu.
struct MenuEntry {
  enum class Kind { item, separator, quit };
  Kind kind = Kind::item;
  std::string id;  // items only
  std::string text;
  bool enabled = true;
};

// A menu the page made, held as a resource; read-only once made (any thread may read it).
struct Menu : Resource {
  std::vector<MenuEntry> entries;
};

// The entries of a menu from the page's list: {"id", "text", "enabled"?} for a plain item,
// {"item": "Separator"} and {"item": "Quit", "text"?} for the predefined ones. Pure function.
Result<std::vector<MenuEntry>> parse_menu_entries(const nlohmann::json& items);

// What activating an entry does: an item raises `menu_event` with its id in the page, Quit
// ends the application at once with exit code 0 (no close request reaches the page), a
// separator does nothing. Main thread only.
void activate_menu_entry(PluginHost& host, const MenuEntry& entry);

// The "menu" plug-in: new {"kind": "Menu", "options": {"items": [...]}} answers the resource id
// of a new menu. Main thread only.
class MenuService : public PluginService {
 public:
  explicit MenuService(std::shared_ptr<ResourceTable> resources);

  bool handle(PluginCall& call) override;

 private:
  std::shared_ptr<ResourceTable> resources_;
};

}  // namespace kelu
