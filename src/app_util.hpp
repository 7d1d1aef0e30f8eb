// Helpers over the application handle: the main web view and the page log pushes. Main thread only.
#pragma once

#include <string>

#include "app_handle.hpp"
#include "result.hpp"

namespace kelu {

// The web view of the window "main", or nullptr. Main thread only.
WebView* get_main_window(AppHandle& app);

// Hands a script to the web view of the window "main". Any thread: on the main thread the
// hand-over happens inside the call; from another thread the script is queued behind earlier
// main-thread work and the call blocks until the main thread has handed it over (not until it
// has run). Scripts from one thread reach the page in the order of the calls. Fails with
// "no main window", "the main window refused the script", or, once the event loop has ended,
// "the event loop has ended" (never a hang).
Result<void> evaluate_in_main_window(AppHandle& app, std::string script);

// One line for the page's job log (handleDockerLogs). Any thread; a line that cannot be
// delivered is dropped.
void push_docker_log(AppHandle& app, std::string text);

// One image-pull progress report for the page (handleDockerPullingLogs). Same rules.
void push_docker_pulling_log(AppHandle& app, std::string text);

}  // namespace kelu
