// The Windows rules for Docker Desktop, testable on any platform. Any thread.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "docker/desktop/docker_desktop.hpp"
#include "platform/registry_reader.hpp"

namespace kelu::docker {

// The Windows rules for Docker Desktop, written against the registry reader and a process
// starter of our own, so that they are pure and testable anywhere. Thread contract: any
// thread, as far as the given reader and starter allow.

// The program file in the install location: location, a backslash unless it already ends in
// a separator ("\" or "/"), and "Docker Desktop.exe"; an empty location gives the bare name.
std::string docker_desktop_program(std::string_view install_location);

// Creates a process for a program file (no arguments, the environment, working folder and
// standard handles inherited) without waiting for it; fails with the system's message,
// " (os error ", the code and ")".
class ProcessStarter {
 public:
  virtual ~ProcessStarter() = default;
  virtual Result<void> start(const std::string& program) const = 0;
};

inline constexpr std::string_view kDockerDesktopUninstallKey =
    "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Docker Desktop";

// Installed: the uninstall key's "InstallLocation" reads as text (an empty one included).
// Start: "Docker Desktop.exe" from that location.
std::unique_ptr<DockerDesktop> registry_docker_desktop(
    std::shared_ptr<RegistryReader> registry, std::shared_ptr<const ProcessStarter> starter);

}  // namespace kelu::docker
