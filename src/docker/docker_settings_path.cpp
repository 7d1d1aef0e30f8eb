#include "docker/docker_settings_path.hpp"

#include <filesystem>
#include <system_error>

namespace kelu {

std::string docker_settings_path(std::string_view home) {
  // Docker Desktop for Linux keeps its settings in ~/.docker/desktop.
  const std::string folder = std::string(home) + "/.docker/desktop";
  std::error_code error;
  const auto entry = std::filesystem::symlink_status(folder + "/settings.json", error);
  return folder + (std::filesystem::exists(entry) ? "/settings.json" : "/settings-store.json");
}

}  // namespace kelu
