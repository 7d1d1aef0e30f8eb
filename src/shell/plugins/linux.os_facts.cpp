// The running system's facts on Linux: uname, os-release, the host name and the locale.

#include <sys/utsname.h>
#include <unistd.h>

#include <array>
#include <cstdlib>

#include "platform/read_text_file.hpp"
#include "shell/plugins/os_service.hpp"
#include "shell/preferred_languages.hpp"

namespace kelu {
namespace {

// The distribution's release ("12" on Debian 12), else the kernel's.
std::string system_version(const utsname& names) {
  for (const char* path : {"/etc/os-release", "/usr/lib/os-release"}) {
    if (const auto text = read_text_file(path)) {
      if (auto version = os_release_version(*text)) return *version;
    }
  }
  return names.release;
}

}  // namespace

OsFacts running_os_facts() {
  utsname names{};
  uname(&names);
  return {.eol = "\n",
          .os_type = "linux",
          .platform = "linux",
          .family = "unix",
          .version = system_version(names),
          .arch = names.machine,
          .exe_extension = ""};
}

std::string host_name() {
  std::array<char, 256> name{};
  if (gethostname(name.data(), name.size() - 1) != 0) return {};
  return name.data();
}

std::optional<std::string> system_locale() {
  for (const char* variable : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
    const char* value = std::getenv(variable);
    if (value != nullptr && *value != '\0') return language_tag(value);
  }
  return std::nullopt;
}

std::optional<std::string> os_release_version(std::string_view os_release) {
  constexpr std::string_view prefix = "VERSION_ID=";
  while (!os_release.empty()) {
    const auto end = os_release.find('\n');
    std::string_view line = os_release.substr(0, end);
    os_release = end == std::string_view::npos ? std::string_view() : os_release.substr(end + 1);
    if (!line.starts_with(prefix)) continue;
    std::string_view value = line.substr(prefix.size());
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') &&
        value.back() == value.front()) {
      value = value.substr(1, value.size() - 2);
    }
    if (value.empty()) return std::nullopt;
    return std::string(value);
  }
  return std::nullopt;
}

}  // namespace kelu
