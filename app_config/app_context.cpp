// The application's built-in configuration: its identity, the main window, the deep-link
// scheme, the updater and the command access list.
#include "app_context.hpp"

#include <algorithm>
#include <stdexcept>

#include "page_policy.hpp"
#include "version.hpp"

namespace kelu {

AppContext create_app_context(const Settings& settings, const AssetTable& assets) {
  const UpdateSettings& update = settings.update;
  return AppContext{
      .identity =
          {
              .product_name = "Kelu AI",
              .executable_name = "KELU_AI",
              .version = app_version,
              .identifier = "com.zorvane.tovak.desktop",
              .package_name = "kelu-ai",
          },
      .windows = {WindowSettings{
          .label = "main",
          // The page shell "/index.html", as the origin's root answers it: the page's router
          // starts from "/".
          .page = "/",
          .title = "Kelu AI - AI Edge Computing Sharing Economy",
          .width = 1280,
          .height = 720,
          .resizable = false,
          .maximizable = false,
          .minimizable = true,
          .closable = true,
          .visible = false,
          .focused = true,
          .decorations = true,
          .theme = WindowTheme::dark,
          .background = {15, 15, 17, 255},
          .file_drop = true,
          .zoom_hotkeys = false,
      }},
      .deep_link_schemes = {"kelu-ai-desktop"},
      .updater =
          {
              .endpoints = {update.endpoint},
              .pubkey = update.pubkey,
              .windows_install_mode = "passive",
          },
      .access_list = AccessList::application(),
      .assets = &assets,
      .content_security_policy = page_content_security_policy(settings),
  };
}

const WindowSettings& main_window_settings(const AppContext& context) {
  const auto it = std::find_if(context.windows.begin(), context.windows.end(),
                               [](const WindowSettings& w) { return w.label == "main"; });
  if (it == context.windows.end()) throw std::logic_error("no main window");
  return *it;
}

}  // namespace kelu
