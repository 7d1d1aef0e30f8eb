#pragma once

#include <optional>
#include <string>
#include <vector>

#include "shell/window.hpp"

namespace kelu::testing {

// A window "main" that records the actions asked of it. Main thread only, as the real one.
class RecordingWindow : public NativeWindow {
 public:
  WindowState state() const override {
    WindowState s;
    s.label = "main";
    s.title = "Kelu AI - AI Edge Computing Sharing Economy";
    s.visible = visible;
    s.dark = true;
    s.inner_size = {1280, 720};
    return s;
  }
  void show() override { visible = true, actions.push_back("show"); }
  void hide() override { visible = false, actions.push_back("hide"); }
  void minimize() override { actions.push_back("minimize"); }
  void focus() override { actions.push_back("focus"); }
  void present() override { visible = true, actions.push_back("present"); }
  void close() override { actions.push_back("close"); }
  void toggle_maximize() override { actions.push_back("toggle_maximize"); }
  std::vector<MonitorInfo> monitors() const override { return {monitor}; }
  std::optional<MonitorInfo> current_monitor() const override { return monitor; }
  std::optional<MonitorInfo> primary_monitor() const override { return std::nullopt; }
  std::optional<MonitorInfo> monitor_at(PhysicalPosition) const override { return monitor; }
  PhysicalPosition cursor_position() const override { return {3, 4}; }

  bool visible = false;
  std::vector<std::string> actions;
  MonitorInfo monitor{"Screen", {0, 0}, {1600, 900}, 1.0};
};

}  // namespace kelu::testing
