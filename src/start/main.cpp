// The program's entry: the choice of drawing, crash reports, the keep-awake request, then the
// application.

#include <iostream>
#include <string>
#include <vector>

#include "settings.hpp"
#include "start/automation_switch.hpp"
#include "start/crash_reporter.hpp"
#include "start/drawing_mode.hpp"
#include "start/keep_awake.hpp"
#include "start/run.hpp"
#include "version.hpp"

// The process: crash reporting, the keep-awake request, then the application until its event
// loop ends. A start-up failure (a bad settings file included) or a failure inside a main-thread
// callback ends the process with exit code 101, after its message on standard error and a crash
// report (sent within 2 s).
int main(int argc, char** argv) {
  auto options = kelu::parse_launch_options(std::vector<std::string>(argv, argv + argc));
  // First, before any other thread starts: the automation switch may change the environment.
  options.automation = kelu::start_automation(options.automation);
  options.cpu_painting = kelu::choose_drawing_mode();
  const auto settings_file = kelu::settings_file_path();
  const auto settings = kelu::load_settings(settings_file);
  kelu::CrashReporter reporter(
      settings ? settings->crash_report_dsn : kelu::crash_report_dsn_of(settings_file),
      kelu::format_release_name("kelu-ai", kelu::app_version));
  kelu::request_keep_awake();

  options.report_crash = [&reporter](std::string message) { reporter.capture(std::move(message)); };
  const auto ended =
      settings ? kelu::run(*settings, options) : kelu::Result<int>(kelu::fail(settings.error()));
  if (ended) {
    reporter.close();
    return *ended;
  }
  std::cerr << ended.error() << '\n';
  reporter.capture(ended.error());
  reporter.close();
  return 101;
}
