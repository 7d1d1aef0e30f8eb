// The floor for the shell's benchmarks: a bare WebKitGTK window of the same size showing the same
// embedded page from the same custom scheme, with nothing else (no bridge, no services). It draws
// as the program does on the same machine (the same choice of CPU painting and compositing) and
// shows its window as soon as the page has loaded.

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <string>

#include "assets.hpp"
#include "shell/gtk.scheme_response.hpp"
#include "shell/gtk.web_view_drawing.hpp"
#include "shell/navigation.hpp"
#include "start/drawing_mode.hpp"

namespace {

// The program's page responses carry a content security policy; the floor's carry one too.
constexpr char kPolicy[] = "default-src 'self'";

void serve(WebKitURISchemeRequest* request, gpointer) {
  kelu::finish_scheme_request(
      request, kelu::application_assets().serve(webkit_uri_scheme_request_get_path(request)),
      kPolicy);
}

}  // namespace

int main(int argc, char** argv) {
  const bool cpu_painting = kelu::choose_drawing_mode();
  gtk_init(&argc, &argv);
  const std::string scheme(kelu::app_scheme);
  WebKitWebContext* context = webkit_web_context_get_default();
  webkit_web_context_register_uri_scheme(context, scheme.c_str(), serve, nullptr, nullptr);
  WebKitSecurityManager* security = webkit_web_context_get_security_manager(context);
  webkit_security_manager_register_uri_scheme_as_secure(security, scheme.c_str());
  webkit_security_manager_register_uri_scheme_as_cors_enabled(security, scheme.c_str());

  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  GtkWidget* view = webkit_web_view_new_with_context(context);
  kelu::apply_drawing_mode(WEBKIT_WEB_VIEW(view), cpu_painting);
  gtk_widget_set_size_request(view, 1280, 720);
  gtk_window_set_resizable(GTK_WINDOW(window), FALSE);
  gtk_container_add(GTK_CONTAINER(window), view);
  gtk_widget_show(view);
  g_signal_connect(window, "destroy", G_CALLBACK(gtk_main_quit), nullptr);
  g_signal_connect(view, "load-changed",
                   G_CALLBACK(+[](WebKitWebView*, WebKitLoadEvent event, gpointer window) {
                     if (event == WEBKIT_LOAD_FINISHED) gtk_widget_show(GTK_WIDGET(window));
                   }),
                   window);
  webkit_web_view_load_uri(WEBKIT_WEB_VIEW(view),
                           (std::string(kelu::app_origin) + "/index.html").c_str());
  gtk_main();
  return 0;
}
