// The environment configuration: built from the settings, loaded into the page on request.
#include "config.hpp"

#include <nlohmann/json.hpp>

#include "app_util.hpp"

namespace kelu {

Result<EnvConfig> EnvConfig::create(std::string_view environment, const EnvSettings& deployment) {
  if (environment != "PRODUCTION") return fail("Invalid environment");
  return EnvConfig{
      .APP_SOCKET_URL = deployment.app_socket_url,
      .APP_SOCKET_USERNAME = deployment.app_socket_username,
      .APP_SOCKET_PASSWORD = deployment.app_socket_password,
      .ACCOUNT_SERVICE_NAME = "PLIMSO-FLUTTER-APP-PRO-VDHS",
      .KELU_AI_API_KEY = deployment.kelu_ai_api_key,
      .ENV = "PRODUCTION",
      .JOB_LOG_SOCKET_URL = deployment.job_log_socket_url,
      .JOB_LOG_SOCKET_USERNAME = deployment.job_log_socket_username,
      .JOB_LOG_SOCKET_PASSWORD = deployment.job_log_socket_password,
      .KELU_AI_BASE_URL = deployment.kelu_ai_base_url,
      .ACCOUNT_BASE_URL = deployment.account_base_url,
      .WEBSITE_BUY_NODE_URL = deployment.website_buy_node_url,
      .ACCOUNT_LOGIN_BASE_URL = deployment.account_login_base_url,
  };
}

std::string env_config_json(const EnvConfig& c) {
  const nlohmann::ordered_json object = {
      {"APP_SOCKET_URL", c.APP_SOCKET_URL},
      {"APP_SOCKET_USERNAME", c.APP_SOCKET_USERNAME},
      {"APP_SOCKET_PASSWORD", c.APP_SOCKET_PASSWORD},
      {"ACCOUNT_SERVICE_NAME", c.ACCOUNT_SERVICE_NAME},
      {"KELU_AI_API_KEY", c.KELU_AI_API_KEY},
      {"ENV", c.ENV},
      {"JOB_LOG_SOCKET_URL", c.JOB_LOG_SOCKET_URL},
      {"JOB_LOG_SOCKET_USERNAME", c.JOB_LOG_SOCKET_USERNAME},
      {"JOB_LOG_SOCKET_PASSWORD", c.JOB_LOG_SOCKET_PASSWORD},
      {"KELU_AI_BASE_URL", c.KELU_AI_BASE_URL},
      {"ACCOUNT_BASE_URL", c.ACCOUNT_BASE_URL},
      {"WEBSITE_BUY_NODE_URL", c.WEBSITE_BUY_NODE_URL},
      {"ACCOUNT_LOGIN_BASE_URL", c.ACCOUNT_LOGIN_BASE_URL},
  };
  return object.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

Result<void> load_env_config(AppHandle& app, const EnvConfig& config) {
  return evaluate_in_main_window(app, "window.config = " + env_config_json(config));
}

}  // namespace kelu
