#include <iostream>

#include "config.hpp"
#include "settings.hpp"

// Start-up: the deployment settings and the environment configuration. A failure here ends
// the process with exit code 101 after the message on standard error.
int main() {
  const auto settings = kelu::load_settings(kelu::settings_file_path());
  if (!settings) {
    std::cerr << settings.error() << '\n';
    return 101;
  }
  const auto config = kelu::EnvConfig::create("PRODUCTION", settings->env);
  if (!config) {
    std::cerr << config.error() << '\n';
    return 101;
  }
  return 0;
}
