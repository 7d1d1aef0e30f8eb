// The page's content security policy, from the settings' origins.
#include "page_policy.hpp"

#include <optional>
#include <string_view>
#include <vector>

namespace kelu {
namespace {

// Where the page's analytics events go when the page was built with a measurement id.
constexpr std::string_view kAnalyticsOrigin = "https://www.google-analytics.com";

// The WebSocket form of an http(s) origin: "ws://" or "wss://".
std::string socket_form(const std::string& origin) { return "ws" + origin.substr(4); }

// The origin of the crash-report DSN ("https://key@host/project"): its scheme and host, without
// the key; nothing for an empty or unusable DSN.
std::optional<std::string> dsn_origin(std::string_view dsn) {
  const auto scheme_end = dsn.find("://");
  if (scheme_end == std::string_view::npos) return std::nullopt;
  std::string_view authority = dsn.substr(scheme_end + 3);
  authority = authority.substr(0, authority.find_first_of("/?#"));
  if (const auto at = authority.rfind('@'); at != std::string_view::npos) {
    authority.remove_prefix(at + 1);
  }
  std::string origin = std::string(dsn.substr(0, scheme_end + 3)) + std::string(authority);
  if (!is_valid_origin(origin)) return std::nullopt;
  return origin;
}

std::string directive(std::string_view name, const std::vector<std::string>& sources) {
  std::string text(name);
  for (const auto& source : sources) text += " " + source;
  return text;
}

}  // namespace

std::string page_content_security_policy(const Settings& settings) {
  const EnvSettings& env = settings.env;
  std::vector<std::string> connect = {
      "'self'",
      "kelu:",
      env.kelu_ai_base_url,
      env.app_socket_url,
      socket_form(env.app_socket_url),
      env.job_log_socket_url,
      socket_form(env.job_log_socket_url),
      std::string(kAnalyticsOrigin),
  };
  if (auto crash_reports = dsn_origin(settings.crash_report_dsn)) {
    connect.push_back(std::move(*crash_reports));
  }
  const std::vector<std::string> self = {"'self'"};
  const std::vector<std::string> none = {"'none'"};
  const std::vector<std::string> files = {"'self'", env.kelu_ai_base_url};
  // The web engine's media player reads no custom scheme: the page plays its own clips from
  // blob addresses of the bytes it fetched from the program.
  std::vector<std::string> media = files;
  media.push_back("blob:");
  const std::vector<std::string> directives = {
      directive("default-src", self),
      directive("script-src", self),
      directive("style-src", {"'self'", "'unsafe-inline'"}),
      directive("img-src", files),
      directive("media-src", media),
      directive("font-src", self),
      directive("connect-src", connect),
      directive("worker-src", self),
      directive("object-src", none),
      directive("frame-src", none),
      directive("child-src", none),
      directive("frame-ancestors", none),
      directive("base-uri", self),
      directive("form-action", self),
  };
  std::string policy;
  for (const auto& d : directives) policy += (policy.empty() ? "" : "; ") + d;
  return policy;
}

}  // namespace kelu
