// The native window as the window service drives it, and what it reads of one.
// Main thread only.

#pragma once

#include <optional>
#include <string>
#include <vector>

namespace kelu {

struct PhysicalPosition {
  int x = 0;
  int y = 0;
};

struct PhysicalSize {
  int width = 0;
  int height = 0;
};

struct MonitorInfo {
  std::string name;
  PhysicalPosition position;
  PhysicalSize size;
  double scale_factor = 1.0;
};

// What the window service reads of a window at one moment.
struct WindowState {
  std::string label;
  std::string title;
  bool visible = false;
  bool focused = false;
  bool minimized = false;
  bool maximized = false;
  bool fullscreen = false;
  bool resizable = false;
  bool maximizable = false;
  bool minimizable = false;
  bool closable = false;
  bool decorated = false;
  bool enabled = false;
  bool dark = false;
  double scale_factor = 1.0;
  PhysicalPosition inner_position, outer_position;
  PhysicalSize inner_size, outer_size;
};

// A native window, as the window service drives it. Main thread only.
class NativeWindow {
 public:
  virtual ~NativeWindow() = default;

  virtual WindowState state() const = 0;
  virtual void show() = 0;
  virtual void hide() = 0;
  virtual void minimize() = 0;
  // Asks for the keyboard focus only (a hidden or minimised window stays so).
  virtual void focus() = 0;
  // Shows the window, un-minimised, and asks for the keyboard focus.
  virtual void present() = 0;
  // Closes the window without asking the page again.
  virtual void close() = 0;
  virtual void toggle_maximize() = 0;

  virtual std::vector<MonitorInfo> monitors() const = 0;
  virtual std::optional<MonitorInfo> current_monitor() const = 0;
  virtual std::optional<MonitorInfo> primary_monitor() const = 0;
  virtual std::optional<MonitorInfo> monitor_at(PhysicalPosition point) const = 0;
  virtual PhysicalPosition cursor_position() const = 0;
};

}  // namespace kelu
