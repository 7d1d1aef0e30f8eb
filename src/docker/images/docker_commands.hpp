// The Docker page commands (ping, images, Docker Desktop). Registered while the table is built.
#pragma once

#include "lib.hpp"

namespace kelu::docker {

// Adds the Docker page commands (call while building the table, before dispatching starts). Their
// bodies take the managed DockerManager ("dockerManager").
void add_docker_commands(CommandTable& table);

}  // namespace kelu::docker
