// The deployment values read from the settings file at start. Read-only after start; any thread.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "result.hpp"

namespace kelu {

// The deployment values of the environment configuration: six origins, two socket user
// names and three secrets.
struct EnvSettings {
  std::string app_socket_url;
  std::string app_socket_username;
  std::string app_socket_password;
  std::string kelu_ai_api_key;
  std::string job_log_socket_url;
  std::string job_log_socket_username;
  std::string job_log_socket_password;
  std::string kelu_ai_base_url;
  std::string account_base_url;
  std::string website_buy_node_url;
  std::string account_login_base_url;
};

// The request-signing keys. A loaded settings file always has both production keys; a
// deployment may leave the development keys out, and signing for that environment is then
// refused.
struct SigningKeys {
  std::optional<std::string> kelu_ai_production;
  std::optional<std::string> kelu_ai_development;
  std::optional<std::string> account_production;
  std::optional<std::string> account_development;
};

struct UpdateSettings {
  std::string endpoint;
  std::string pubkey;
};

// Values supplied with the installation rather than written into the program.
struct Settings {
  EnvSettings env;
  SigningKeys signing_keys;
  std::string client_identifier;
  UpdateSettings update;
  std::string crash_report_dsn;
};

// The settings file: $KELU_AI_SETTINGS when set and not empty, else /etc/kelu-ai/settings.json.
std::filesystem::path settings_file_path();

// Reads and validates a settings file. The error names the file and the first bad member,
// never a value.
Result<Settings> load_settings(const std::filesystem::path& file);

// Validates the text of a settings file; `file_name` only labels the error.
Result<Settings> parse_settings(std::string_view text, std::string_view file_name);

// True for "https://host[:port]" and, for loopback hosts only, "http://host[:port]".
bool is_valid_origin(std::string_view text);

// The same rule for a URL that may carry a path after the origin.
bool is_valid_service_url(std::string_view text);

}  // namespace kelu
