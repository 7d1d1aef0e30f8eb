#include "docker/registry_docker_desktop.hpp"

namespace kelu::docker {
namespace {

void append_utf8(std::string& out, char32_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

std::string utf16_to_utf8(const std::vector<char16_t>& units) {
  std::string out;
  for (std::size_t i = 0; i < units.size(); ++i) {
    const char16_t unit = units[i];
    if (unit >= 0xD800 && unit <= 0xDBFF && i + 1 < units.size() && units[i + 1] >= 0xDC00 &&
        units[i + 1] <= 0xDFFF) {
      append_utf8(out, 0x10000 + ((char32_t(unit) - 0xD800) << 10) + (units[i + 1] - 0xDC00));
      ++i;
    } else if (unit >= 0xD800 && unit <= 0xDFFF) {
      append_utf8(out, 0xFFFD);
    } else {
      append_utf8(out, unit);
    }
  }
  return out;
}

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
  std::vector<char16_t> units;
  for (std::size_t i = 0; i + 1 < value.data.size(); i += 2) {
    units.push_back(static_cast<char16_t>(value.data[i] | (value.data[i + 1] << 8)));
  }
  while (!units.empty() && units.back() == u'\0') units.pop_back();
  if (value.type == kRegMultiSz) {
    for (char16_t& unit : units) {
      if (unit == u'\0') unit = u'\n';
    }
  }
  return utf16_to_utf8(units);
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
