// The window "main" over GTK 3: the toplevel window around the page's web view, made from the
// window settings, and the native window that the window service drives.
//
// Thread contract: main thread only.

#pragma once

#include <gtk/gtk.h>

#include <optional>
#include <vector>

#include "app_context.hpp"
#include "shell/window.hpp"

namespace kelu {

// The window's background colour, which the page's web view shows too until the page paints.
GdkRGBA window_background(const WindowSettings& settings);

// Asks the toolkit for its dark variant when the window's theme is dark; before anything is made.
void apply_window_theme(const WindowSettings& settings);

class GtkMainWindow : public NativeWindow {
 public:
  // Makes the toplevel window (hidden) holding `content`, titled, sized and decorated as
  // `settings` say, in their background colour and with the application's icon.
  GtkMainWindow(const WindowSettings& settings, GtkWidget* content);

  GtkWidget* widget() const { return GTK_WIDGET(window_); }

  WindowState state() const override;
  void show() override;
  void hide() override;
  void minimize() override;
  void focus() override;
  void present() override;
  void close() override;
  void toggle_maximize() override;

  std::vector<MonitorInfo> monitors() const override;
  std::optional<MonitorInfo> current_monitor() const override;
  std::optional<MonitorInfo> primary_monitor() const override;
  std::optional<MonitorInfo> monitor_at(PhysicalPosition point) const override;
  PhysicalPosition cursor_position() const override;

 private:
  GtkWindow* window_;
  WindowSettings settings_;
};

}  // namespace kelu
