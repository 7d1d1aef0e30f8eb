// The "autostart" plug-in: the XDG autostart entry that starts the program at log-in.
// Main thread only, but for the pure helpers.

#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "result.hpp"
#include "shell/app_builder.hpp"

namespace kelu {

// The Exec value of a desktop entry that runs `arguments` (the program first): each argument
// that holds a reserved character is quoted, with '"', '`', '$' and '\' escaped inside the
// quotes; '%' is doubled; and the whole is escaped as a desktop-entry string value. Pure
// function.
std::string desktop_exec_value(const std::vector<std::string>& arguments);

// The text of the autostart entry that starts `executable` at log-in under the name `name`.
// Pure function.
std::string autostart_entry_text(std::string_view name, const std::filesystem::path& executable);

// Where the autostart entry of the application `identifier` lives: the "autostart" folder of
// the user's configuration folder ($XDG_CONFIG_HOME, else ~/.config), file identifier +
// ".desktop"; nothing without either variable. Any thread.
std::optional<std::filesystem::path> autostart_entry_path(std::string_view identifier);

// The "autostart" plug-in: enable, disable and is_enabled of the start at user log-in, kept as
// the XDG autostart entry of the application's identifier (from the application context at
// start()). Without a configuration folder every command fails. Main thread only.
class AutostartService : public StartingPluginService {
 public:
  explicit AutostartService(std::filesystem::path executable);

  void start(PluginHost& host) override;
  bool handle(PluginCall& call) override;

  Result<void> enable() const;
  Result<void> disable() const;
  Result<bool> is_enabled() const;

 private:
  std::optional<std::filesystem::path> entry_;
  std::string name_;
  std::filesystem::path executable_;
};

}  // namespace kelu
