// The Windows rules for Docker Desktop, written against the registry reader.
#include "docker/desktop/registry_docker_desktop.hpp"

namespace kelu::docker {
namespace {

class RegistryDockerDesktop : public DockerDesktop {
 public:
  RegistryDockerDesktop(std::shared_ptr<RegistryReader> registry,
                        std::shared_ptr<const ProcessStarter> starter)
      : registry_(std::move(registry)), starter_(std::move(starter)) {}

  bool installed() const override { return install_location().has_value(); }

  Result<void> start() const override {
    const auto location = install_location();
    if (!location) return fail("Docker Desktop not found in registry");
    auto started = starter_->start(docker_desktop_program(*location));
    if (!started) return fail("Failed to start Docker: " + started.error());
    return {};
  }

 private:
  std::optional<std::string> install_location() const {
    const auto key = registry_->open_local_machine_key(kDockerDesktopUninstallKey);
    if (!key) return std::nullopt;
    return read_registry_text(*key, "InstallLocation");
  }

  std::shared_ptr<RegistryReader> registry_;
  std::shared_ptr<const ProcessStarter> starter_;
};

}  // namespace

std::string docker_desktop_program(std::string_view install_location) {
  std::string program(install_location);
  if (!program.empty() && !program.ends_with('\\') && !program.ends_with('/')) program += '\\';
  return program + "Docker Desktop.exe";
}

std::unique_ptr<DockerDesktop> registry_docker_desktop(
    std::shared_ptr<RegistryReader> registry, std::shared_ptr<const ProcessStarter> starter) {
  return std::make_unique<RegistryDockerDesktop>(std::move(registry), std::move(starter));
}

}  // namespace kelu::docker
