// Docker Desktop for Linux: whether it is installed and how it starts.
#include "docker/desktop/linux.docker_desktop.hpp"

#include <pwd.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>

extern char** environ;

namespace kelu::docker {
namespace {

bool any_exists(const std::vector<std::string>& paths) {
  for (const std::string& path : paths) {
    std::error_code error;
    if (std::filesystem::exists(path, error)) return true;
  }
  return false;
}

std::string os_error(int code) {
  return std::string(std::strerror(code)) + " (os error " + std::to_string(code) + ")";
}

class LinuxDockerDesktop : public DockerDesktop {
 public:
  explicit LinuxDockerDesktop(LinuxDesktopPlaces places) : places_(std::move(places)) {}

  bool installed() const override {
    return any_exists(places_.desktop_units) || any_exists(places_.engine_programs);
  }

  Result<void> start() const override {
    if (!any_exists(places_.desktop_units) || places_.start_command.empty()) {
      return fail("Docker Desktop not found in registry");
    }
    std::vector<char*> argv;
    for (const std::string& argument : places_.start_command) {
      argv.push_back(const_cast<char*>(argument.c_str()));
    }
    argv.push_back(nullptr);
    pid_t child = 0;
    const int spawned = posix_spawnp(&child, argv[0], nullptr, nullptr, argv.data(), environ);
    if (spawned != 0) return fail("Failed to start Docker: " + os_error(spawned));
    // The start only queues the service's start job, so it returns at once.
    int status = 0;
    while (waitpid(child, &status, 0) < 0) {
      if (errno != EINTR) return fail("Failed to start Docker: " + os_error(errno));
    }
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
      return fail("Failed to start Docker: " + places_.start_command[0] + " ended with status " +
                  std::to_string(WIFEXITED(status) ? WEXITSTATUS(status) : status));
    }
    return {};
  }

 private:
  LinuxDesktopPlaces places_;
};

}  // namespace

LinuxDesktopPlaces standard_desktop_places(const std::string& home) {
  const std::string unit = "/systemd/user/docker-desktop.service";
  return LinuxDesktopPlaces{
      {"/usr/lib" + unit, "/lib" + unit, "/etc" + unit, home + "/.config" + unit},
      {"/usr/bin/dockerd", "/usr/sbin/dockerd", "/usr/local/bin/dockerd"},
      {"systemctl", "--user", "--no-block", "start", "docker-desktop.service"}};
}

std::unique_ptr<DockerDesktop> linux_docker_desktop(LinuxDesktopPlaces places) {
  return std::make_unique<LinuxDockerDesktop>(std::move(places));
}

std::unique_ptr<DockerDesktop> platform_docker_desktop() {
  auto home = profile_folder();
  return linux_docker_desktop(standard_desktop_places(home ? *home : ""));
}

Result<std::string> profile_folder() {
  if (const char* home = std::getenv("HOME"); home != nullptr && *home != '\0')
    return std::string(home);
  std::vector<char> buffer(16 * 1024);
  passwd entry{};
  passwd* found = nullptr;
  if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found != nullptr &&
      found->pw_dir != nullptr && *found->pw_dir != '\0') {
    return std::string(found->pw_dir);
  }
  return fail("unknown path");
}

}  // namespace kelu::docker
