// The built-in "app" plug-in: the application's name, version and window icon for the page.
// Main thread only.

#pragma once

#include "app_context.hpp"
#include "shell/plugin.hpp"

namespace kelu {

// The "app" plug-in: the application's name and version and its default window icon, from the
// application context. Main thread only.
class AppService : public PluginService {
 public:
  explicit AppService(const AppIdentity& identity);

  bool handle(PluginCall& call) override;

 private:
  AppIdentity identity_;
};

// The default window icon as the page receives it: {"width", "height", "rgba"} with the pixels
// in standard base64. Pure function.
nlohmann::json default_window_icon_json();

}  // namespace kelu
