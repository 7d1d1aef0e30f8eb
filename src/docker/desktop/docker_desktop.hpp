// Docker Desktop on this machine, as the configure-and-start command sees it. Any thread.
#pragma once

#include <memory>
#include <string>

#include "result.hpp"

namespace kelu::docker {

// Docker Desktop on this machine, as the configure-and-start command sees it. Each platform
// has its own (linux.docker_desktop.cpp here; the Windows rules over the uninstall registry
// key are in registry_docker_desktop.hpp).
//
// Thread contract: any thread; calls may overlap.
class DockerDesktop {
 public:
  virtual ~DockerDesktop() = default;

  // Whether it is installed (never fails: anything unreadable counts as not installed).
  virtual bool installed() const = 0;
  // Launches it and returns without waiting for its engine. Fails with "Docker Desktop not
  // found in registry" when it is not installed, or "Failed to start Docker: {e}" when the
  // launch fails, {e} being the system's message, " (os error ", its code and ")".
  virtual Result<void> start() const = 0;
};

// This platform's Docker Desktop.
std::unique_ptr<DockerDesktop> platform_docker_desktop();

// The user's profile folder (the home folder on Linux), or the error "unknown path".
Result<std::string> profile_folder();

}  // namespace kelu::docker
