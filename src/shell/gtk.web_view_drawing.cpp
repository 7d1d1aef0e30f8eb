// The web view's compositing policy for the process's drawing choice.

#include "shell/gtk.web_view_drawing.hpp"

namespace kelu {

void apply_drawing_mode(WebKitWebView* view, bool cpu_painting) {
  if (!cpu_painting) return;
  webkit_settings_set_hardware_acceleration_policy(webkit_web_view_get_settings(view),
                                                   WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);
}

}  // namespace kelu
