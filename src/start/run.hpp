// The application's entry: the one place that assembles every service. Main thread.

#pragma once

#include <functional>
#include <string>
#include <vector>

#include "app_context.hpp"
#include "result.hpp"
#include "settings.hpp"
#include "shell/app_builder.hpp"

namespace kelu {

// The launch's options from its arguments (the executable first). Pure function.
LaunchOptions parse_launch_options(const std::vector<std::string>& arguments);

// Runs `make` on a thread of its own with an 8 MiB stack and waits for it. Fails with "unable
// to create thread with 8MiB stack: " and the cause when the thread cannot start. A failure
// inside `make` writes one line to standard error and ends the process at once with exit code
// 101. Main thread.
Result<AppContext> build_context_on_large_stack(std::function<AppContext()> make);

// The application entry: assembles the application (plug-in services, managed records, page
// commands, context), builds it and runs its event loop. Answers the exit code of the loop's
// end, or the start-up failure or main-thread callback failure that must end the process with
// exit code 101. Main thread.
Result<int> run(const Settings& settings, const LaunchOptions& options);

}  // namespace kelu
