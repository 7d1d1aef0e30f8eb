// Tray icons as StatusNotifier items over libayatana-appindicator, with GTK menus.

#include "shell/tray/gtk.tray.hpp"

#include <fcntl.h>
#include <gtk/gtk.h>
#include <libayatana-appindicator/app-indicator.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

namespace kelu {
namespace {

// The folder that holds the icon pictures while any icon exists.
class IconFolder {
 public:
  static Result<std::shared_ptr<IconFolder>> make() {
    const char* runtime = g_get_user_runtime_dir();
    g_mkdir_with_parents(runtime, 0700);
    std::string pattern = std::string(runtime) + "/kelu-ai-tray-XXXXXX";
    if (::mkdtemp(pattern.data()) == nullptr) {
      return fail("cannot create the tray icon folder: " + std::string(std::strerror(errno)));
    }
    return std::shared_ptr<IconFolder>(new IconFolder(pattern));
  }

  ~IconFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }

  // Writes `image` as a new PNG file and answers its name without the extension (a new name
  // each time: the notification area keeps pictures by name).
  Result<std::string> write(const RgbaImage& image) {
    GdkPixbuf* pixbuf =
        gdk_pixbuf_new_from_data(image.rgba.data(), GDK_COLORSPACE_RGB, TRUE, 8, image.width,
                                 image.height, 4 * image.width, nullptr, nullptr);
    gchar* png = nullptr;
    gsize size = 0;
    const gboolean saved = gdk_pixbuf_save_to_buffer(pixbuf, &png, &size, "png", nullptr, nullptr);
    g_object_unref(pixbuf);
    if (!saved) return fail("cannot encode the tray icon");
    const std::string name = "icon-" + std::to_string(next_++);
    const std::string file = path_ + "/" + name + ".png";
    const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    bool written = fd >= 0 && ::write(fd, png, size) == static_cast<ssize_t>(size);
    if (fd >= 0) written = (::close(fd) == 0) && written;
    g_free(png);
    if (!written) return fail("cannot write the tray icon: " + std::string(std::strerror(errno)));
    return name;
  }

  void remove(const std::string& name) { ::unlink((path_ + "/" + name + ".png").c_str()); }

  const std::string& path() const { return path_; }

 private:
  explicit IconFolder(std::string path) : path_(std::move(path)) {}
  std::string path_;
  int next_ = 1;
};

std::weak_ptr<IconFolder>& shared_folder() {
  static std::weak_ptr<IconFolder> folder;
  return folder;
}

Result<std::shared_ptr<IconFolder>> icon_folder() {
  if (auto folder = shared_folder().lock()) return folder;
  auto made = IconFolder::make();
  if (made) shared_folder() = *made;
  return made;
}

class AppIndicatorTray : public TrayIcon {
 public:
  AppIndicatorTray(std::shared_ptr<IconFolder> folder, const std::string& item_id, PluginHost& host)
      : folder_(std::move(folder)), host_(host) {
    indicator_ = app_indicator_new_with_path(
        item_id.c_str(), "", APP_INDICATOR_CATEGORY_APPLICATION_STATUS, folder_->path().c_str());
    app_indicator_set_status(indicator_, APP_INDICATOR_STATUS_ACTIVE);
  }

  ~AppIndicatorTray() override {
    app_indicator_set_status(indicator_, APP_INDICATOR_STATUS_PASSIVE);
    g_object_unref(indicator_);
    drop_menu();
    if (!icon_name_.empty()) folder_->remove(icon_name_);
  }

  void set_menu(std::shared_ptr<const Menu> menu) override {
    GtkWidget* widget = gtk_menu_new();
    g_object_ref_sink(widget);
    GtkWidget* first_item = nullptr;
    if (menu) {
      for (const auto& entry : menu->entries) {
        GtkWidget* item = entry.kind == MenuEntry::Kind::separator
                              ? gtk_separator_menu_item_new()
                              : gtk_menu_item_new_with_label(entry.text.c_str());
        gtk_widget_set_sensitive(item, entry.enabled);
        if (entry.kind != MenuEntry::Kind::separator) {
          g_object_set_data(G_OBJECT(item), "kelu-entry", const_cast<MenuEntry*>(&entry));
          g_signal_connect(item, "activate", G_CALLBACK(activated), this);
        }
        if (!first_item && entry.kind == MenuEntry::Kind::item && entry.enabled) first_item = item;
        gtk_menu_shell_append(GTK_MENU_SHELL(widget), item);
      }
    }
    gtk_widget_show_all(widget);
    app_indicator_set_menu(indicator_, GTK_MENU(widget));
    app_indicator_set_secondary_activate_target(indicator_, first_item);
    drop_menu();
    menu_ = std::move(menu);
    widget_ = widget;
  }

  void set_icon(std::optional<RgbaImage> icon) override {
    const std::string old = icon_name_;
    icon_name_.clear();
    if (icon) {
      auto name = folder_->write(*icon);
      if (name) icon_name_ = *name;
    }
    app_indicator_set_icon_full(indicator_, icon_name_.c_str(), title_.c_str());
    if (!old.empty()) folder_->remove(old);
  }

  void set_title(const std::string& title) override {
    title_ = title;
    app_indicator_set_title(indicator_, title.c_str());
  }

  // A StatusNotifier item of this library carries no tooltip; the title names the item.
  void set_tooltip(const std::string&) override {}

  void set_visible(bool visible) override {
    visible_ = visible;
    app_indicator_set_status(indicator_,
                             visible ? APP_INDICATOR_STATUS_ACTIVE : APP_INDICATOR_STATUS_PASSIVE);
  }

  bool shown() const override { return visible_; }

 private:
  static void activated(GtkMenuItem* item, gpointer self) {
    auto* tray = static_cast<AppIndicatorTray*>(self);
    const auto* entry =
        static_cast<const MenuEntry*>(g_object_get_data(G_OBJECT(item), "kelu-entry"));
    if (entry) activate_menu_entry(tray->host_, *entry);
  }

  void drop_menu() {
    if (widget_ == nullptr) return;
    gtk_widget_destroy(widget_);
    g_object_unref(widget_);
    widget_ = nullptr;
  }

  std::shared_ptr<IconFolder> folder_;
  PluginHost& host_;
  AppIndicator* indicator_ = nullptr;
  std::shared_ptr<const Menu> menu_;
  GtkWidget* widget_ = nullptr;
  std::string icon_name_;
  std::string title_;
  bool visible_ = true;
};

// Without a notification area on the session bus (no bus, or nobody owning the watcher name) no
// item can be shown, and the indicator library's fallback for that case reads freed memory: the
// icon is then kept as a record that shows nothing.
class HiddenTray : public TrayIcon {
 public:
  void set_menu(std::shared_ptr<const Menu>) override {}
  void set_icon(std::optional<RgbaImage>) override {}
  void set_title(const std::string&) override {}
  void set_tooltip(const std::string&) override {}
  void set_visible(bool) override {}
  bool shown() const override { return false; }
};

bool has_notification_area() {
  GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr);
  if (bus == nullptr) return false;
  GVariant* answer = g_dbus_connection_call_sync(
      bus, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "NameHasOwner",
      g_variant_new("(s)", "org.kde.StatusNotifierWatcher"), G_VARIANT_TYPE("(b)"),
      G_DBUS_CALL_FLAGS_NONE, 2000, nullptr, nullptr);
  g_object_unref(bus);
  if (answer == nullptr) return false;
  gboolean owned = FALSE;
  g_variant_get(answer, "(b)", &owned);
  g_variant_unref(answer);
  return owned;
}

}  // namespace

TrayIconFactory appindicator_tray_factory() {
  return [](const TrayIconOptions& options, PluginHost& host) -> Result<std::unique_ptr<TrayIcon>> {
    if (!has_notification_area()) return std::unique_ptr<TrayIcon>(std::make_unique<HiddenTray>());
    const std::string& application_id = host.context().identity.identifier;
    auto folder = icon_folder();
    if (!folder) return std::move(folder).take_error();
    auto tray =
        std::make_unique<AppIndicatorTray>(*folder, application_id + "-" + options.id, host);
    tray->set_title(options.title);
    tray->set_tooltip(options.tooltip);
    tray->set_icon(options.icon);
    tray->set_menu(options.menu);
    return std::unique_ptr<TrayIcon>(std::move(tray));
  };
}

}  // namespace kelu
