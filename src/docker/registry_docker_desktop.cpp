#include "docker/registry_docker_desktop.hpp"

#include "system_info/utf16_text.hpp"

namespace kelu::docker {
namespace {

class RegistryDockerDesktop : public DockerDesktop {
 public:
  RegistryDockerDesktop(std::shared_ptr<const RegistryReader> registry,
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
    const auto value = registry_->read(kDockerDesktopUninstallKey, "InstallLocation");
    if (!value) return std::nullopt;
    return registry_text(*value);
  }

  std::shared_ptr<const RegistryReader> registry_;
  std::shared_ptr<const ProcessStarter> starter_;
};

}  // namespace

std::optional<std::string> registry_text(const RegistryValue& value) {
  if (value.type != kRegSz && value.type != kRegExpandSz && value.type != kRegMultiSz) {
    return std::nullopt;
  }
  std::u16string units;
  for (std::size_t i = 0; i + 1 < value.data.size(); i += 2) {
    units.push_back(static_cast<char16_t>(value.data[i] | (value.data[i + 1] << 8)));
  }
  while (!units.empty() && units.back() == u'\0') units.pop_back();
  if (value.type == kRegMultiSz) {
    for (char16_t& unit : units) {
      if (unit == u'\0') unit = u'\n';
    }
  }
  return utf8_from_utf16(units);
}

std::string docker_desktop_program(std::string_view install_location) {
  std::string program(install_location);
  if (!program.empty() && !program.ends_with('\\') && !program.ends_with('/')) program += '\\';
  return program + "Docker Desktop.exe";
}

std::unique_ptr<DockerDesktop> registry_docker_desktop(
    std::shared_ptr<const RegistryReader> registry, std::shared_ptr<const ProcessStarter> starter) {
  return std::make_unique<RegistryDockerDesktop>(std::move(registry), std::move(starter));
}

}  // namespace kelu::docker
