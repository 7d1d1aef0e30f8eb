// The "autostart" plug-in: writing, removing and reading the autostart entry.

#include "shell/plugins/autostart_service.hpp"

#include <cstdlib>
#include <system_error>

#include "shell/atomic_file.hpp"

namespace kelu {
namespace {

// Characters that make an Exec argument need quotes.
constexpr std::string_view reserved = " \t\n\"'\\><~|&;$*?#()`";

std::string quoted_argument(std::string_view argument) {
  std::string out;
  const bool quote = argument.empty() || argument.find_first_of(reserved) != std::string_view::npos;
  if (quote) out += '"';
  for (const char c : argument) {
    if (quote && (c == '"' || c == '`' || c == '$' || c == '\\')) out += '\\';
    if (c == '%') out += '%';
    out += c;
  }
  if (quote) out += '"';
  return out;
}

// A desktop-entry string value: backslash and control characters escaped.
std::string string_value(std::string_view text) {
  std::string out;
  for (const char c : text) {
    switch (c) {
      case '\\':
        out += "\\\\";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\t':
        out += "\\t";
        break;
      case '\r':
        out += "\\r";
        break;
      default:
        out += c;
    }
  }
  return out;
}

Error unavailable() {
  return fail("no configuration folder: neither XDG_CONFIG_HOME nor HOME is set");
}

}  // namespace

std::string desktop_exec_value(const std::vector<std::string>& arguments) {
  std::string line;
  for (const auto& argument : arguments) {
    if (!line.empty()) line += ' ';
    line += quoted_argument(argument);
  }
  return string_value(line);
}

std::string autostart_entry_text(std::string_view name, const std::filesystem::path& executable) {
  return "[Desktop Entry]\n"
         "Type=Application\n"
         "Version=1.0\n"
         "Name=" +
         string_value(name) +
         "\n"
         "Exec=" +
         desktop_exec_value({executable.string()}) +
         "\n"
         "Terminal=false\n"
         "X-GNOME-Autostart-enabled=true\n";
}

std::optional<std::filesystem::path> autostart_entry_path(std::string_view identifier) {
  std::filesystem::path folder;
  if (const char* config = std::getenv("XDG_CONFIG_HOME"); config && *config == '/') {
    folder = config;
  } else if (const char* home = std::getenv("HOME"); home && *home == '/') {
    folder = std::filesystem::path(home) / ".config";
  } else {
    return std::nullopt;
  }
  return folder / "autostart" / (std::string(identifier) + ".desktop");
}

AutostartService::AutostartService(std::filesystem::path executable)
    : executable_(std::move(executable)) {}

void AutostartService::start(PluginHost& host) {
  entry_ = autostart_entry_path(host.context().identity.identifier);
  name_ = host.context().identity.product_name;
}

Result<void> AutostartService::enable() const {
  if (!entry_) return unavailable();
  std::error_code error;
  std::filesystem::create_directories(entry_->parent_path(), error);
  if (error)
    return fail("cannot create " + entry_->parent_path().string() + ": " + error.message());
  const std::string text = autostart_entry_text(name_, executable_);
  return replace_file_atomically(*entry_, text, 0644);
}

Result<void> AutostartService::disable() const {
  if (!entry_) return unavailable();
  std::error_code error;
  std::filesystem::remove(*entry_, error);
  if (error) return fail("cannot remove " + entry_->string() + ": " + error.message());
  return {};
}

Result<bool> AutostartService::is_enabled() const {
  if (!entry_) return unavailable();
  std::error_code error;
  return std::filesystem::is_regular_file(*entry_, error);
}

bool AutostartService::handle(PluginCall& call) {
  if (call.command == "is_enabled") {
    auto enabled = is_enabled();
    enabled ? call.responder.resolve(*enabled) : call.responder.reject(enabled.error());
    return true;
  }
  if (call.command != "enable" && call.command != "disable") return false;
  const auto done = call.command == "enable" ? enable() : disable();
  done ? call.responder.resolve(nullptr) : call.responder.reject(done.error());
  return true;
}

}  // namespace kelu
