// The application context: identity, windows, deep-link schemes, updater and access list, built
// once at start from the settings. Plain values; any thread may build or read one.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "access_list.hpp"
#include "assets.hpp"
#include "settings.hpp"

namespace kelu {

// The application's identity.
struct AppIdentity {
  std::string product_name;     // "Kelu AI"
  std::string executable_name;  // "KELU_AI"
  std::string version;          // app_version (version.hpp)
  std::string identifier;       // "com.zorvane.tovak.desktop"
  std::string package_name;     // "kelu-ai"
};

struct Rgba {
  std::uint8_t red, green, blue, alpha;
};

enum class WindowTheme { light, dark };

// The settings of one window, as the shell creates it.
struct WindowSettings {
  std::string label;
  std::string page;  // the path of the application's origin that the window loads
  std::string title;
  int width = 0;
  int height = 0;
  bool resizable = true;
  bool maximizable = true;
  bool minimizable = true;
  bool closable = true;
  bool visible = true;
  bool focused = true;
  bool decorations = true;
  WindowTheme theme = WindowTheme::light;
  Rgba background{255, 255, 255, 255};
  bool file_drop = true;
  bool zoom_hotkeys = false;
};

// The self-update service's configuration: one manifest address, the key that verifies every
// installer, and how the installer runs.
struct UpdaterConfig {
  std::vector<std::string> endpoints;
  std::string pubkey;
  std::string windows_install_mode;
};

// The application's built-in configuration, made once at start and read-only afterwards
// (any thread may read it).
struct AppContext {
  AppIdentity identity;
  std::vector<WindowSettings> windows;
  std::vector<std::string> deep_link_schemes;
  UpdaterConfig updater;
  AccessList access_list;
  const AssetTable* assets = nullptr;
  // The Content-Security-Policy of every page response (page_policy.hpp).
  std::string content_security_policy;
};

// The application context. The updater's endpoint and key and the origins of the page's
// content security policy are deployment values, taken from the settings; everything else is
// built in. Reads nothing from disk or the network, so any thread may call it.
AppContext create_app_context(const Settings& settings, const AssetTable& assets);

// The settings of the window "main" within a context.
const WindowSettings& main_window_settings(const AppContext& context);

}  // namespace kelu
