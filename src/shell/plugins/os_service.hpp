// The "os" plug-in and the running system's facts it reports. Main thread only for the
// service; the facts' functions from any thread.

#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "shell/plugin.hpp"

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

// The "os" plug-in: the running system's facts for the page. Its page script carries the
// facts that never change as `window.__KELU_OS__` ({eol, os_type, platform, family, version,
// arch, exe_extension}); the host name and the locale are read at each call.
//
// Thread contract: main thread only.
class OsService : public PluginService {
 public:
  explicit OsService(OsFacts facts);

  bool handle(PluginCall& call) override;
  std::vector<std::string> page_scripts() const override;

 private:
  OsFacts facts_;
};

}  // namespace kelu
