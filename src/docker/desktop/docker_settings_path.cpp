// Where Docker Desktop keeps its settings file under a home folder.
#include "docker/desktop/docker_settings_path.hpp"

#include "docker/desktop/settings_file.hpp"

namespace kelu {

std::string docker_settings_path(std::string_view home) {
  const std::string folder = docker::docker_settings_folder(home);
  const bool current = docker::file_system_entry_exists(folder + "settings.json");
  return folder + (current ? "settings.json" : "settings-store.json");
}

}  // namespace kelu
