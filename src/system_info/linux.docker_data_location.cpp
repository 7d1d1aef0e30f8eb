// Where Docker keeps its data on Linux: the engine's data root.
#include "system_info/docker_data_location.hpp"

namespace kelu {

std::string docker_data_location(std::string_view home) {
  return engine_data_root(home, "/etc/docker/daemon.json");
}

}  // namespace kelu
