// The built-in "window" plug-in: actions on the sending window and queries of its state.
// Main thread only.

#pragma once

#include <functional>
#include <string_view>

#include "shell/plugin.hpp"
#include "shell/window.hpp"

namespace kelu {

// The "window" plug-in: show, hide, set_focus and close of the sending window, and its
// read-only queries. Main thread only.
//
// Hiding needs a way back: while no tray icon of the application shows, hide minimises the
// window instead.
class WindowService : public PluginService {
 public:
  // `find_window` answers the window with a label, or nullptr; `tray_shows_icon` whether a tray
  // icon of the application shows now.
  WindowService(std::function<NativeWindow*(std::string_view)> find_window,
                std::function<bool()> tray_shows_icon);

  bool handle(PluginCall& call) override;

 private:
  std::function<NativeWindow*(std::string_view)> find_window_;
  std::function<bool()> tray_shows_icon_;
};

}  // namespace kelu
