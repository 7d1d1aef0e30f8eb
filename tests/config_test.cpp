// The environment configuration handed to the page.

#include "config.hpp"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "support/test_app.hpp"

namespace kelu {
namespace {

EnvSettings localnet_env() {
  auto settings = load_settings(KELU_SOURCE_DIR "/settings/localnet.json");
  EXPECT_TRUE(settings.ok());
  return settings->env;
}

TEST(EnvConfigTest, OnlyProductionIsKnown) {
  for (const char* name : {"production", "DEVELOPMENT", "", "PRODUCTION "}) {
    const auto config = EnvConfig::create(name, localnet_env());
    ASSERT_FALSE(config.ok()) << name;
    EXPECT_EQ(config.error(), "Invalid environment");
  }
}

TEST(EnvConfigTest, WindowConfigScriptHoldsThirteenMembersInOrder) {
  const auto config = EnvConfig::create("PRODUCTION", localnet_env());
  ASSERT_TRUE(config.ok());
  testing::TestApp app;
  app.loop.run_and_wait([&] {
    EXPECT_TRUE(load_env_config(app, *config).ok());
    EXPECT_TRUE(load_env_config(app, *config).ok());
  });
  const auto scripts = app.main_view.scripts();
  ASSERT_EQ(scripts.size(), 2u);
  EXPECT_EQ(scripts[0], scripts[1]);
  const std::string& script = scripts[0];
  ASSERT_TRUE(script.starts_with("window.config = {"));
  ASSERT_TRUE(script.ends_with("}"));
  EXPECT_EQ(script.find_first_of(" \n", 16), std::string::npos) << "compact JSON";

  const auto object = nlohmann::ordered_json::parse(script.substr(16));
  std::vector<std::string> keys;
  for (const auto& [key, value] : object.items()) {
    keys.push_back(key);
    EXPECT_TRUE(value.is_string());
  }
  EXPECT_EQ(keys, (std::vector<std::string>{
                      "APP_SOCKET_URL", "APP_SOCKET_USERNAME", "APP_SOCKET_PASSWORD",
                      "ACCOUNT_SERVICE_NAME", "KELU_AI_API_KEY", "ENV", "JOB_LOG_SOCKET_URL",
                      "JOB_LOG_SOCKET_USERNAME", "JOB_LOG_SOCKET_PASSWORD", "KELU_AI_BASE_URL",
                      "ACCOUNT_BASE_URL", "WEBSITE_BUY_NODE_URL", "ACCOUNT_LOGIN_BASE_URL"}));
  EXPECT_EQ(object["ENV"], "PRODUCTION");
  EXPECT_EQ(object["ACCOUNT_SERVICE_NAME"], "PLIMSO-FLUTTER-APP-PRO-VDHS");
  EXPECT_EQ(object["ACCOUNT_BASE_URL"].get<std::string>() + "/v2/api/account/login",
            "http://127.0.0.1:47102/v2/api/account/login");
}

TEST(EnvConfigTest, ValuesAreEscapedByTheJsonRules) {
  EnvSettings env = localnet_env();
  env.app_socket_password = "quote\"back\\slash\nline";
  const auto config = EnvConfig::create("PRODUCTION", env);
  const auto object = nlohmann::json::parse(env_config_json(*config));
  EXPECT_EQ(object["APP_SOCKET_PASSWORD"], env.app_socket_password);
}

}  // namespace
}  // namespace kelu
