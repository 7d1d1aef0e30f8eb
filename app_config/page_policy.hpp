// The content security policy of the page: what the page may load and reach. Pure; any thread.
#pragma once

#include <string>

#include "settings.hpp"

namespace kelu {

// The Content-Security-Policy of every response of the application's scheme. Scripts come only
// from the application's origin (no inline script, no eval); no plug-in objects, no frames, no
// workers from elsewhere; connections go only to the application's scheme, the backend
// (KELU_AI_BASE_URL), the two socket servers (their http(s) and ws(s) forms), the crash-report
// host of `crash_report_dsn` and the page's analytics collection endpoint; images and media
// come from the application's origin and the backend's files (media also from blob addresses,
// which the page makes of its own clips); fonts and styles from the
// application's origin (styles also from style attributes). Pure function.
std::string page_content_security_policy(const Settings& settings);

}  // namespace kelu
