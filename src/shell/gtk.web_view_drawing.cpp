// The web view's compositing policy for the process's drawing choice.

#include "shell/gtk.web_view_drawing.hpp"

namespace kelu {

void apply_drawing_mode(WebKitWebView* view, bool cpu_painting) {
  if (!cpu_painting) return;
  WebKitSettings* settings = webkit_web_view_get_settings(view);
  webkit_settings_set_hardware_acceleration_policy(settings,
                                                   WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);
  // Drawn without compositing, the media player hands each frame to the main thread and waits
  // until it is drawn, holding the sink's lock; a pause or a removal on the main thread then
  // waits for that lock, and the web process hangs. The page's clips stay still instead.
  webkit_settings_set_enable_media(settings, FALSE);
}

}  // namespace kelu
