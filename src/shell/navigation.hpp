#pragma once

#include <string_view>

namespace kelu {

// The scheme, host and page of the application's own origin.
inline constexpr std::string_view app_scheme = "kelu";
inline constexpr std::string_view app_origin = "kelu://app";
inline constexpr std::string_view app_start_page = "kelu://app/index.html";

// Whether a URL belongs to the application's own origin. Pure function.
bool is_app_url(std::string_view url);

// What the web view does with a navigation of its top frame or a request for a new window.
struct NavigationDecision {
  bool allow = false;            // let the web view load it
  bool open_externally = false;  // hand it to the system's handler
};

// Top-frame navigations stay inside the application's origin and no second web view is ever
// made; http, https, mailto and tel URLs that would leave go to the system's handler instead.
// Pure function.
NavigationDecision decide_navigation(std::string_view url, bool new_window);

}  // namespace kelu
