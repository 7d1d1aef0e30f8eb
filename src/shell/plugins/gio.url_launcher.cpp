// The opener plug-in's launcher over GIO: the default handler of a URL's scheme.

#include <gio/gio.h>

#include <memory>

#include "shell/plugins/opener_service.hpp"

namespace kelu {
namespace {

using Done = std::function<void(Result<void>)>;

void launched(GObject*, GAsyncResult* result, gpointer data) {
  std::unique_ptr<Done> done(static_cast<Done*>(data));
  GError* error = nullptr;
  if (g_app_info_launch_default_for_uri_finish(result, &error)) return (*done)({});
  std::string text = error != nullptr ? error->message : "no handler";
  g_clear_error(&error);
  (*done)(fail(std::move(text)));
}

}  // namespace

UrlLauncher system_url_launcher() {
  return [](const std::string& url, Done done) {
    // GIO finds the scheme's default application and starts its command with the URL as one
    // argument of the argument vector.
    g_app_info_launch_default_for_uri_async(url.c_str(), nullptr, nullptr, launched,
                                            new Done(std::move(done)));
  };
}

}  // namespace kelu
