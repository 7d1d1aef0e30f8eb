// The settings file read and checked at start.
#include "settings.hpp"

#include <cstdlib>
#include <nlohmann/json.hpp>

#include "platform/open_file.hpp"
#include "platform/read_text_file.hpp"

namespace kelu {
namespace {

using nlohmann::json;

bool is_host_char(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
         c == '.';
}

bool is_digits(std::string_view s) {
  if (s.empty() || s.size() > 5) return false;
  for (char c : s) {
    if (c < '0' || c > '9') return false;
  }
  return true;
}

bool is_loopback_host(std::string_view host) {
  if (host == "localhost" || host == "[::1]") return true;
  if (!host.starts_with("127.")) return false;
  int dots = 0;
  for (char c : host) {
    if (c == '.') {
      ++dots;
    } else if (c < '0' || c > '9') {
      return false;
    }
  }
  return dots == 3;
}

// Splits "host[:port]" and checks both parts; returns the host.
std::optional<std::string_view> authority_host(std::string_view authority) {
  if (authority.empty()) return std::nullopt;
  std::string_view host = authority;
  std::string_view port;
  if (authority.front() == '[') {
    const auto close = authority.find(']');
    if (close == std::string_view::npos) return std::nullopt;
    host = authority.substr(0, close + 1);
    const auto rest = authority.substr(close + 1);
    if (!rest.empty()) {
      if (rest.front() != ':') return std::nullopt;
      port = rest.substr(1);
      if (!is_digits(port)) return std::nullopt;
    }
    for (char c : host.substr(1, host.size() - 2)) {
      if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F') ||
            c == ':')) {
        return std::nullopt;
      }
    }
    return host.size() > 2 ? std::optional(host) : std::nullopt;
  }
  if (const auto colon = authority.find(':'); colon != std::string_view::npos) {
    host = authority.substr(0, colon);
    port = authority.substr(colon + 1);
    if (!is_digits(port)) return std::nullopt;
  }
  if (host.empty() || host.front() == '.' || host.back() == '.' || host.front() == '-') {
    return std::nullopt;
  }
  for (char c : host) {
    if (!is_host_char(c)) return std::nullopt;
  }
  return host;
}

// The origin part of a URL, with `path_allowed` deciding whether a path may follow it.
bool is_valid_url(std::string_view text, bool path_allowed) {
  std::string_view rest;
  bool secure = false;
  if (text.starts_with("https://")) {
    rest = text.substr(8);
    secure = true;
  } else if (text.starts_with("http://")) {
    rest = text.substr(7);
  } else {
    return false;
  }
  std::string_view authority = rest;
  if (const auto slash = rest.find('/'); slash != std::string_view::npos) {
    if (!path_allowed) return false;
    authority = rest.substr(0, slash);
    if (rest.size() == slash + 1) return false;
  }
  const auto host = authority_host(authority);
  return host && (secure || is_loopback_host(*host));
}

class SettingsReader {
 public:
  SettingsReader(const json& root, std::string_view file_name)
      : root_(root), file_name_(file_name) {}

  Result<Settings> read() {
    Settings s;
    auto& e = s.env;
    const bool read_all =
        origin("env", "APP_SOCKET_URL", e.app_socket_url) &&
        text("env", "APP_SOCKET_USERNAME", e.app_socket_username) &&
        text("env", "APP_SOCKET_PASSWORD", e.app_socket_password) &&
        text("env", "KELU_AI_API_KEY", e.kelu_ai_api_key) &&
        origin("env", "JOB_LOG_SOCKET_URL", e.job_log_socket_url) &&
        text("env", "JOB_LOG_SOCKET_USERNAME", e.job_log_socket_username) &&
        text("env", "JOB_LOG_SOCKET_PASSWORD", e.job_log_socket_password) &&
        origin("env", "KELU_AI_BASE_URL", e.kelu_ai_base_url) &&
        origin("env", "ACCOUNT_BASE_URL", e.account_base_url) &&
        origin("env", "WEBSITE_BUY_NODE_URL", e.website_buy_node_url) &&
        origin("env", "ACCOUNT_LOGIN_BASE_URL", e.account_login_base_url) &&
        key("KELU_AI", "PRODUCTION", 50, s.signing_keys.kelu_ai_production) &&
        optional_key("KELU_AI", "DEVELOPMENT", 40, s.signing_keys.kelu_ai_development) &&
        key("ACCOUNT", "PRODUCTION", 53, s.signing_keys.account_production) &&
        optional_key("ACCOUNT", "DEVELOPMENT", 37, s.signing_keys.account_development) &&
        client_identifier(s.client_identifier) && update(s.update) &&
        string_member(root_, "crash_report_dsn", "crash_report_dsn", s.crash_report_dsn);
    if (!read_all) return fail(error_);
    return s;
  }

 private:
  bool bad(std::string_view member, std::string_view what) {
    error_ = "Settings file " + std::string(file_name_) + ": member " + std::string(member) + " " +
             std::string(what);
    return false;
  }

  const json* object_member(const json& parent, const std::string& name, std::string_view label) {
    const auto it = parent.find(name);
    if (it == parent.end()) {
      bad(label, "is missing");
      return nullptr;
    }
    if (!it->is_object()) {
      bad(label, "must be an object");
      return nullptr;
    }
    return &*it;
  }

  bool string_member(const json& parent, const std::string& name, std::string_view label,
                     std::string& out) {
    const auto it = parent.find(name);
    if (it == parent.end()) return bad(label, "is missing");
    if (!it->is_string()) return bad(label, "must be a string");
    out = it->get<std::string>();
    return true;
  }

  bool text(const std::string& group, const std::string& name, std::string& out) {
    const json* parent = object_member(root_, group, group);
    const std::string label = group + "." + name;
    if (parent == nullptr || !string_member(*parent, name, label, out)) return false;
    return !out.empty() || bad(label, "must not be empty");
  }

  bool origin(const std::string& group, const std::string& name, std::string& out) {
    if (!text(group, name, out)) return false;
    return is_valid_origin(out) ||
           bad(group + "." + name,
               "must be an origin: https://host, or http:// for a loopback host, with no path");
  }

  const json* key_group(const std::string& service) {
    const json* keys = object_member(root_, "signing_keys", "signing_keys");
    return keys == nullptr ? nullptr : object_member(*keys, service, "signing_keys." + service);
  }

  bool check_key(const std::string& label, const std::string& value, std::size_t length) {
    if (value.size() != length) {
      return bad(label, "must be " + std::to_string(length) + " characters long");
    }
    for (char c : value) {
      if (static_cast<unsigned char>(c) < 0x20 || static_cast<unsigned char>(c) > 0x7E) {
        return bad(label, "must hold printable ASCII characters only");
      }
    }
    return true;
  }

  bool key(const std::string& service, const std::string& env, std::size_t length,
           std::optional<std::string>& out) {
    const json* group = key_group(service);
    const std::string label = "signing_keys." + service + "." + env;
    std::string value;
    if (group == nullptr || !string_member(*group, env, label, value) ||
        !check_key(label, value, length)) {
      return false;
    }
    out = std::move(value);
    return true;
  }

  bool optional_key(const std::string& service, const std::string& env, std::size_t length,
                    std::optional<std::string>& out) {
    const json* group = key_group(service);
    if (group == nullptr) return false;
    return !group->contains(env) || key(service, env, length, out);
  }

  bool client_identifier(std::string& out) {
    if (!string_member(root_, "client_identifier", "client_identifier", out)) return false;
    bool hex = out.size() == 18;
    for (char c : out) hex = hex && ((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'));
    return hex || bad("client_identifier", "must be 18 lower-case hexadecimal digits");
  }

  bool update(UpdateSettings& out) {
    const json* group = object_member(root_, "update", "update");
    if (group == nullptr || !string_member(*group, "endpoint", "update.endpoint", out.endpoint) ||
        !string_member(*group, "pubkey", "update.pubkey", out.pubkey)) {
      return false;
    }
    if (!is_valid_url(out.endpoint, true)) {
      return bad("update.endpoint", "must be an https URL, or http:// for a loopback host");
    }
    return !out.pubkey.empty() || bad("update.pubkey", "must not be empty");
  }

  const json& root_;
  std::string_view file_name_;
  std::string error_;
};

}  // namespace

std::filesystem::path settings_file_path() {
  const char* from_env = std::getenv("KELU_AI_SETTINGS");
  if (from_env != nullptr && *from_env != '\0') return from_env;
  return "/etc/kelu-ai/settings.json";
}

bool is_valid_origin(std::string_view text) { return is_valid_url(text, false); }

bool is_valid_service_url(std::string_view text) { return is_valid_url(text, true); }

Result<Settings> parse_settings(std::string_view text, std::string_view file_name) {
  const json root = json::parse(text, nullptr, false);
  if (root.is_discarded()) {
    return fail("Settings file " + std::string(file_name) + ": not valid JSON");
  }
  if (!root.is_object()) {
    return fail("Settings file " + std::string(file_name) + ": must hold a JSON object");
  }
  return SettingsReader(root, file_name).read();
}

Result<Settings> load_settings(const std::filesystem::path& file) {
  const std::string name = utf8_path(file);
  const auto text = read_text_file(name);
  if (!text) return fail("Settings file " + name + ": cannot be read");
  return parse_settings(*text, name);
}

}  // namespace kelu
