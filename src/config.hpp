// The environment configuration of the process. Built once at start, read-only afterwards, so any
// thread may read it.
#pragma once

#include <string>
#include <string_view>

#include "app_handle.hpp"
#include "result.hpp"
#include "settings.hpp"

namespace kelu {

// The environment configuration of the process. Built once at start, read-only afterwards,
// so any thread may read it without a lock.
struct EnvConfig {
  std::string APP_SOCKET_URL;
  std::string APP_SOCKET_USERNAME;
  std::string APP_SOCKET_PASSWORD;
  std::string ACCOUNT_SERVICE_NAME;
  std::string KELU_AI_API_KEY;
  std::string ENV;
  std::string JOB_LOG_SOCKET_URL;
  std::string JOB_LOG_SOCKET_USERNAME;
  std::string JOB_LOG_SOCKET_PASSWORD;
  std::string KELU_AI_BASE_URL;
  std::string ACCOUNT_BASE_URL;
  std::string WEBSITE_BUY_NODE_URL;
  std::string ACCOUNT_LOGIN_BASE_URL;

  // The record for an environment name; only "PRODUCTION" is known, anything else fails with
  // "Invalid environment".
  static Result<EnvConfig> create(std::string_view environment, const EnvSettings& deployment);
};

// The compact JSON text of the record, members in field order.
std::string env_config_json(const EnvConfig& config);

// Sets `window.config` in the window "main". Main thread only.
Result<void> load_env_config(AppHandle& app, const EnvConfig& config);

}  // namespace kelu
