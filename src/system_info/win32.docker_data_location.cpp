// Where Docker keeps its data on Windows: the drive of Docker Desktop's data.
#include "system_info/docker_data_location.hpp"

namespace kelu {

std::string docker_data_location(std::string_view home) { return docker_data_drive(home); }

}  // namespace kelu
