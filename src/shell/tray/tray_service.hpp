// The "tray" plug-in: the page's tray icons over the platform's. Main thread only.

#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "result.hpp"
#include "shell/app_builder.hpp"
#include "shell/resource_table.hpp"
#include "shell/tray/image_service.hpp"
#include "shell/tray/menu_service.hpp"

namespace kelu {

// One tray icon of the system's notification area. Main thread only.
class TrayIcon {
 public:
  virtual ~TrayIcon() = default;  // removes the icon
  virtual void set_menu(std::shared_ptr<const Menu> menu) = 0;
  virtual void set_icon(std::optional<RgbaImage> icon) = 0;
  virtual void set_title(const std::string& title) = 0;
  virtual void set_tooltip(const std::string& tooltip) = 0;
  virtual void set_visible(bool visible) = 0;
  // Whether a notification area shows the icon now.
  virtual bool shown() const = 0;
};

struct TrayIconOptions {
  std::string id;
  std::optional<RgbaImage> icon;
  std::shared_ptr<const Menu> menu;
  std::string title;
  std::string tooltip;
};

// Makes the platform's tray icon; activating its menu's entries goes to activate_menu_entry().
using TrayIconFactory =
    std::function<Result<std::unique_ptr<TrayIcon>>(const TrayIconOptions&, PluginHost&)>;

// The "tray" plug-in: new {"options": {"id", "icon", "menu", "title", "tooltip",
// "showMenuOnLeftClick"}} answers the resource id of a new tray icon (one of the same id is
// replaced); get_by_id {"id"} answers it or null; remove_by_id {"id"}; set_menu {"rid", "menu"},
// set_icon {"rid", "icon"}, set_title {"rid", "title"}, set_tooltip {"rid", "tooltip"},
// set_visible {"rid", "visible"}, set_show_menu_on_left_click {"rid", "onLeft"} and
// set_icon_as_template {"rid", "asTemplate"}. Main thread only.
class TrayService : public StartingPluginService {
 public:
  TrayService(std::shared_ptr<ResourceTable> resources, TrayIconFactory factory);

  // Tells the host whether any of the icons shows.
  void start(PluginHost& host) override;
  bool handle(PluginCall& call) override;

 private:
  struct Tray;

  Result<nlohmann::json> create(const nlohmann::json& arguments);
  std::shared_ptr<Tray> find(const std::string& id, std::int64_t* rid = nullptr) const;
  Result<void> change(const std::string& command, const nlohmann::json& arguments);
  bool shows_an_icon() const;

  std::shared_ptr<ResourceTable> resources_;
  TrayIconFactory factory_;
  PluginHost* host_ = nullptr;
  std::map<std::string, std::int64_t> ids_;  // tray id → resource id
  int next_id_ = 1;
};

}  // namespace kelu
