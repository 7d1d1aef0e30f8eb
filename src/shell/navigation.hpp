// Where the page may navigate: the application's origin and the navigation rule.
// Pure functions.

#pragma once

#include <string_view>

namespace kelu {

// The scheme, host and page of the application's own origin.
inline constexpr std::string_view app_scheme = "kelu";
inline constexpr std::string_view app_origin = "kelu://app";

// Whether a URL belongs to the application's own origin. Pure function.
bool is_app_url(std::string_view url);

// How a navigation came about.
enum class NavigationKind {
  load,        // a frame loads a URL (script, form, reload, an iframe's source)
  link_click,  // the user followed a link
  new_window,  // window.open or a link to another window
};

// What the web view does with a navigation.
struct NavigationDecision {
  bool allow = false;            // let the web view load it
  bool open_externally = false;  // hand it to the system's handler
};

// The page stays inside the application's origin and no second web view is ever made. Frames
// may also load documents that have no origin of their own to leave to (about:, data:, blob:);
// WebKit itself never lets a page put such a document into the top frame except about:blank.
// An http, https, mailto or tel link that the user follows, or that asks for a new window, goes
// to the system's handler instead. Pure function.
NavigationDecision decide_navigation(std::string_view url, NavigationKind kind);

}  // namespace kelu
