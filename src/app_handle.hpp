// The native core's view of the application: the web view of a window and the app handle.
// event_loop() from any thread; everything else main thread only.
#pragma once

#include <string_view>

#include "event_loop.hpp"

namespace kelu {

// The web view of one window. Main thread only.
class WebView {
 public:
  virtual ~WebView() = default;

  // Hands a script to the web view for evaluation in its page. The script's result and any
  // exception it raises stay in the page. False when the web view refuses the script.
  virtual bool evaluate_script(std::string_view script) = 0;
};

// The application that owns the calling web view: the command bodies' way to the window
// "main" and to the event loop. event_loop() may be called from any thread; everything else
// is main thread only.
class AppHandle {
 public:
  virtual ~AppHandle() = default;

  virtual EventLoop& event_loop() = 0;

  // The web view of the window with this label, or nullptr when there is none.
  virtual WebView* window_web_view(std::string_view label) = 0;
};

}  // namespace kelu
