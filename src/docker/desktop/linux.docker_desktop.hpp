// Docker Desktop for Linux, with the places it is looked for. Any thread.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "docker/desktop/docker_desktop.hpp"

namespace kelu::docker {

// Thread contract: any thread; the places are plain values and the desktop keeps no state.

// Where the Linux build looks for Docker Desktop for Linux and a Docker Engine installation,
// and how it starts Docker Desktop.
struct LinuxDesktopPlaces {
  // Docker Desktop for Linux's user service unit, in the folders the user manager reads.
  std::vector<std::string> desktop_units;
  // A Docker Engine installation's daemon.
  std::vector<std::string> engine_programs;
  // The start through the user service (argument vector; the program is looked up in PATH).
  std::vector<std::string> start_command;
};

// The standard places for the given home folder.
LinuxDesktopPlaces standard_desktop_places(const std::string& home);

// Installed: a Docker Desktop for Linux unit or a Docker Engine daemon is present. Start: only
// through Docker Desktop's user service; without its unit the start fails as "not found".
std::unique_ptr<DockerDesktop> linux_docker_desktop(LinuxDesktopPlaces places);

}  // namespace kelu::docker
