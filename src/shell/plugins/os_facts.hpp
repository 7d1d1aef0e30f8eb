#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace kelu {

// The facts of the running operating system that do not change while the process runs.
struct OsFacts {
  std::string eol;            // the line ending
  std::string os_type;        // "linux", "windows", ...
  std::string platform;       // "linux", "windows", ...
  std::string family;         // "unix" or "windows"
  std::string version;        // the system's release
  std::string arch;           // the processor architecture, "x86_64", "aarch64", ...
  std::string exe_extension;  // executables' file extension, without the dot; empty for none
};

// The running system's facts. Reads the system once per call; any thread.
OsFacts running_os_facts();

// The computer's host name at this moment. Any thread.
std::string host_name();

// The system locale as a language tag ("de_DE.UTF-8" -> "de-DE"); nothing when the system
// names none. Any thread.
std::optional<std::string> system_locale();

// The VERSION_ID of an os-release file's text, unquoted; nothing when it has none. Pure
// function.
std::optional<std::string> os_release_version(std::string_view os_release);

}  // namespace kelu
