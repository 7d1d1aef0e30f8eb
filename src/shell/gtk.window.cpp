// The window "main" over GTK 3: its toplevel window and what the window service reads and
// changes of it. Sizes and positions are physical pixels (the toolkit's times its scale).

#include "shell/gtk.window.hpp"

#include <string>

#include "assets.hpp"

namespace kelu {
namespace {

void set_background(GtkWidget* window, const GdkRGBA& colour) {
  gchar* css_colour = gdk_rgba_to_string(&colour);
  const std::string css = std::string("window { background-color: ") + css_colour + "; }";
  g_free(css_colour);
  GtkCssProvider* provider = gtk_css_provider_new();
  gtk_css_provider_load_from_data(provider, css.c_str(), -1, nullptr);
  gtk_style_context_add_provider(gtk_widget_get_style_context(window), GTK_STYLE_PROVIDER(provider),
                                 GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
  g_object_unref(provider);
}

void set_icon(GtkWindow* window) {
  const auto& pixels = default_window_icon();
  GdkPixbuf* icon =
      gdk_pixbuf_new_from_data(pixels.data(), GDK_COLORSPACE_RGB, TRUE, 8, default_icon_size,
                               default_icon_size, 4 * default_icon_size, nullptr, nullptr);
  gtk_window_set_icon(window, icon);
  g_object_unref(icon);
}

MonitorInfo info(GdkMonitor* monitor) {
  GdkRectangle area{};
  gdk_monitor_get_geometry(monitor, &area);
  const int scale = gdk_monitor_get_scale_factor(monitor);
  const char* model = gdk_monitor_get_model(monitor);
  return {model ? model : "",
          {area.x * scale, area.y * scale},
          {area.width * scale, area.height * scale},
          static_cast<double>(scale)};
}

std::optional<MonitorInfo> optional_info(GdkMonitor* monitor) {
  if (monitor == nullptr) return std::nullopt;
  return info(monitor);
}

}  // namespace

GdkRGBA window_background(const WindowSettings& settings) {
  return {settings.background.red / 255.0, settings.background.green / 255.0,
          settings.background.blue / 255.0, settings.background.alpha / 255.0};
}

void apply_window_theme(const WindowSettings& settings) {
  GtkSettings* toolkit = gtk_settings_get_default();
  if (toolkit != nullptr && settings.theme == WindowTheme::dark) {
    g_object_set(toolkit, "gtk-application-prefer-dark-theme", TRUE, nullptr);
  }
}

GtkMainWindow::GtkMainWindow(const WindowSettings& settings, GtkWidget* content)
    : window_(GTK_WINDOW(gtk_window_new(GTK_WINDOW_TOPLEVEL))), settings_(settings) {
  gtk_window_set_title(window_, settings.title.c_str());
  gtk_window_set_resizable(window_, settings.resizable);
  gtk_window_set_deletable(window_, settings.closable);
  gtk_window_set_decorated(window_, settings.decorations);
  gtk_window_set_default_size(window_, settings.width, settings.height);
  gtk_widget_set_size_request(content, settings.width, settings.height);
  set_background(GTK_WIDGET(window_), window_background(settings));
  set_icon(window_);
  gtk_container_add(GTK_CONTAINER(window_), content);
  gtk_widget_show(content);
}

WindowState GtkMainWindow::state() const {
  GtkWidget* widget = GTK_WIDGET(window_);
  GdkWindow* gdk = gtk_widget_get_window(widget);
  const GdkWindowState flags = gdk ? gdk_window_get_state(gdk) : GdkWindowState{};
  const int scale = gtk_widget_get_scale_factor(widget);
  WindowState s;
  s.label = settings_.label;
  s.title = gtk_window_get_title(window_) ? gtk_window_get_title(window_) : "";
  s.visible = gtk_widget_get_visible(widget);
  s.focused = gtk_window_is_active(window_);
  s.minimized = flags & GDK_WINDOW_STATE_ICONIFIED;
  s.maximized = flags & GDK_WINDOW_STATE_MAXIMIZED;
  s.fullscreen = flags & GDK_WINDOW_STATE_FULLSCREEN;
  s.resizable = gtk_window_get_resizable(window_);
  s.maximizable = settings_.maximizable && s.resizable;
  s.minimizable = settings_.minimizable;
  s.closable = gtk_window_get_deletable(window_);
  s.decorated = gtk_window_get_decorated(window_);
  s.enabled = gtk_widget_is_sensitive(widget);
  s.dark = settings_.theme == WindowTheme::dark;
  s.scale_factor = scale;
  int x = 0, y = 0, width = 0, height = 0;
  gtk_window_get_position(window_, &x, &y);
  gtk_window_get_size(window_, &width, &height);
  s.inner_size = {width * scale, height * scale};
  s.outer_size = s.inner_size;
  s.inner_position = s.outer_position = {x * scale, y * scale};
  if (gdk != nullptr) {
    GdkRectangle frame{};
    gdk_window_get_frame_extents(gdk, &frame);
    s.outer_position = {frame.x * scale, frame.y * scale};
    s.outer_size = {frame.width * scale, frame.height * scale};
    gdk_window_get_origin(gdk, &x, &y);
    s.inner_position = {x * scale, y * scale};
  }
  return s;
}

void GtkMainWindow::show() { gtk_widget_show(GTK_WIDGET(window_)); }
void GtkMainWindow::hide() { gtk_widget_hide(GTK_WIDGET(window_)); }
void GtkMainWindow::minimize() { gtk_window_iconify(window_); }

// Asks for the keyboard focus without showing, restoring or un-minimising the window.
void GtkMainWindow::focus() {
  GdkWindow* gdk = gtk_widget_get_window(GTK_WIDGET(window_));
  if (gdk == nullptr || !gtk_widget_get_visible(GTK_WIDGET(window_)) ||
      (gdk_window_get_state(gdk) & GDK_WINDOW_STATE_ICONIFIED)) {
    return;
  }
  gdk_window_focus(gdk, GDK_CURRENT_TIME);
}

void GtkMainWindow::present() {
  gtk_widget_show(GTK_WIDGET(window_));
  gtk_window_deiconify(window_);
  gtk_window_present(window_);
}

void GtkMainWindow::close() { gtk_widget_destroy(GTK_WIDGET(window_)); }

void GtkMainWindow::toggle_maximize() {
  if (state().maximized) {
    gtk_window_unmaximize(window_);
  } else if (state().maximizable) {
    gtk_window_maximize(window_);
  }
}

std::vector<MonitorInfo> GtkMainWindow::monitors() const {
  GdkDisplay* display = gtk_widget_get_display(GTK_WIDGET(window_));
  std::vector<MonitorInfo> list;
  for (int i = 0; i < gdk_display_get_n_monitors(display); ++i) {
    list.push_back(info(gdk_display_get_monitor(display, i)));
  }
  return list;
}

std::optional<MonitorInfo> GtkMainWindow::current_monitor() const {
  GdkWindow* gdk = gtk_widget_get_window(GTK_WIDGET(window_));
  if (gdk == nullptr) return primary_monitor();
  return optional_info(gdk_display_get_monitor_at_window(gdk_window_get_display(gdk), gdk));
}

std::optional<MonitorInfo> GtkMainWindow::primary_monitor() const {
  GdkDisplay* display = gtk_widget_get_display(GTK_WIDGET(window_));
  GdkMonitor* primary = gdk_display_get_primary_monitor(display);
  if (primary == nullptr && gdk_display_get_n_monitors(display) > 0) {
    primary = gdk_display_get_monitor(display, 0);
  }
  return optional_info(primary);
}

std::optional<MonitorInfo> GtkMainWindow::monitor_at(PhysicalPosition point) const {
  const int scale = gtk_widget_get_scale_factor(GTK_WIDGET(window_));
  return optional_info(gdk_display_get_monitor_at_point(gtk_widget_get_display(GTK_WIDGET(window_)),
                                                        point.x / scale, point.y / scale));
}

PhysicalPosition GtkMainWindow::cursor_position() const {
  GdkDisplay* display = gtk_widget_get_display(GTK_WIDGET(window_));
  GdkDevice* pointer = gdk_seat_get_pointer(gdk_display_get_default_seat(display));
  int x = 0, y = 0;
  if (pointer != nullptr) gdk_device_get_position(pointer, nullptr, &x, &y);
  const int scale = gtk_widget_get_scale_factor(GTK_WIDGET(window_));
  return {x * scale, y * scale};
}

}  // namespace kelu
