#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "docker/docker_desktop.hpp"

namespace kelu::docker {

// The Windows rules for Docker Desktop, written against small interfaces of our own for the
// registry and process creation, so that they are pure and testable anywhere. Thread
// contract: any thread, as far as the given reader and starter allow.

// A registry value as read: its type and its raw bytes (UTF-16LE for the text types).
struct RegistryValue {
  std::uint32_t type = 0;
  std::vector<std::uint8_t> data;
};
inline constexpr std::uint32_t kRegSz = 1;
inline constexpr std::uint32_t kRegExpandSz = 2;
inline constexpr std::uint32_t kRegMultiSz = 7;

// The value as text: REG_SZ, REG_EXPAND_SZ (not expanded) and REG_MULTI_SZ (the NULs that
// separate its strings become line feeds) are text; trailing NULs are removed; UTF-16 becomes
// UTF-8 with unpaired surrogates as U+FFFD. Any other type is no text.
std::optional<std::string> registry_text(const RegistryValue& value);

// The program file in the install location: location, a backslash unless it already ends in
// a separator ("\" or "/"), and "Docker Desktop.exe"; an empty location gives the bare name.
std::string docker_desktop_program(std::string_view install_location);

// Reads one value of a key under HKEY_LOCAL_MACHINE (64-bit view, KEY_READ): nothing when the
// key cannot be opened or the value cannot be read.
class RegistryReader {
 public:
  virtual ~RegistryReader() = default;
  virtual std::optional<RegistryValue> read(std::string_view subkey,
                                            std::string_view value_name) const = 0;
};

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
    std::shared_ptr<const RegistryReader> registry, std::shared_ptr<const ProcessStarter> starter);

}  // namespace kelu::docker
