// Keeping the machine awake on Linux: logind and screen-saver inhibitors over D-Bus.

#include <gio/gio.h>
#include <gio/gunixfdlist.h>

#include "start/keep_awake.hpp"

namespace kelu {
namespace {

// The inhibitor lasts while its file descriptor is open and the screen-saver inhibition while
// the bus connection is; both are kept for the life of the process.
GUnixFDList* logind_inhibitor = nullptr;
GDBusConnection* session_bus = nullptr;

void logind_answered(GObject* bus, GAsyncResult* result, gpointer) {
  GError* error = nullptr;
  GVariant* reply = g_dbus_connection_call_with_unix_fd_list_finish(
      G_DBUS_CONNECTION(bus), &logind_inhibitor, result, &error);
  if (reply != nullptr) g_variant_unref(reply);
  g_clear_error(&error);
}

void system_bus_ready(GObject*, GAsyncResult* result, gpointer) {
  GError* error = nullptr;
  GDBusConnection* bus = g_bus_get_finish(result, &error);
  if (bus == nullptr) return g_clear_error(&error);
  g_dbus_connection_call_with_unix_fd_list(
      bus, "org.freedesktop.login1", "/org/freedesktop/login1", "org.freedesktop.login1.Manager",
      "Inhibit", g_variant_new("(ssss)", "sleep:idle", "Kelu AI", "Running AI jobs", "block"),
      G_VARIANT_TYPE("(h)"), G_DBUS_CALL_FLAGS_NO_AUTO_START, 5000, nullptr, nullptr,
      logind_answered, nullptr);
}

void screensaver_answered(GObject* bus, GAsyncResult* result, gpointer) {
  GError* error = nullptr;
  GVariant* reply = g_dbus_connection_call_finish(G_DBUS_CONNECTION(bus), result, &error);
  if (reply != nullptr) g_variant_unref(reply);
  g_clear_error(&error);
}

void session_bus_ready(GObject*, GAsyncResult* result, gpointer) {
  GError* error = nullptr;
  session_bus = g_bus_get_finish(result, &error);
  if (session_bus == nullptr) return g_clear_error(&error);
  g_dbus_connection_call(session_bus, "org.freedesktop.ScreenSaver", "/org/freedesktop/ScreenSaver",
                         "org.freedesktop.ScreenSaver", "Inhibit",
                         g_variant_new("(ss)", "Kelu AI", "Running AI jobs"), G_VARIANT_TYPE("(u)"),
                         G_DBUS_CALL_FLAGS_NO_AUTO_START, 5000, nullptr, screensaver_answered,
                         nullptr);
}

}  // namespace

void request_keep_awake() {
  g_bus_get(G_BUS_TYPE_SYSTEM, nullptr, system_bus_ready, nullptr);
  // Without a session bus, GIO would try to launch one for the display; there is no screen
  // saver to talk to then.
  const char* runtime_dir = g_getenv("XDG_RUNTIME_DIR");
  gchar* user_bus = runtime_dir ? g_build_filename(runtime_dir, "bus", nullptr) : nullptr;
  const bool has_session_bus = g_getenv("DBUS_SESSION_BUS_ADDRESS") != nullptr ||
                               (user_bus != nullptr && g_file_test(user_bus, G_FILE_TEST_EXISTS));
  g_free(user_bus);
  if (has_session_bus) {
    g_bus_get(G_BUS_TYPE_SESSION, nullptr, session_bus_ready, nullptr);
  }
}

}  // namespace kelu
