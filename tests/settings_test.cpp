// The settings file: its members and the texts that name a bad one.

#include "settings.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>
#include <sstream>

namespace kelu {
namespace {

using nlohmann::json;

json localnet_settings() {
  std::ifstream in(KELU_SOURCE_DIR "/settings/localnet.json");
  return json::parse(in);
}

TEST(SettingsTest, LocalnetFileLoads) {
  const auto settings = load_settings(KELU_SOURCE_DIR "/settings/localnet.json");
  ASSERT_TRUE(settings.ok()) << settings.error();
  EXPECT_EQ(settings->env.kelu_ai_base_url, "http://127.0.0.1:47101");
  EXPECT_EQ(settings->signing_keys.kelu_ai_production->size(), 50u);
  EXPECT_EQ(settings->client_identifier.size(), 18u);
}

TEST(SettingsTest, MissingFileNamesTheFile) {
  const auto settings = load_settings("/nonexistent/kelu.json");
  ASSERT_FALSE(settings.ok());
  EXPECT_EQ(settings.error(), "Settings file /nonexistent/kelu.json: cannot be read");
}

TEST(SettingsTest, PathComesFromTheEnvironmentWithASystemDefault) {
  ::setenv("KELU_AI_SETTINGS", "/tmp/x.json", 1);
  EXPECT_EQ(settings_file_path(), "/tmp/x.json");
  ::setenv("KELU_AI_SETTINGS", "", 1);
  EXPECT_EQ(settings_file_path(), "/etc/kelu-ai/settings.json");
  ::unsetenv("KELU_AI_SETTINGS");
  EXPECT_EQ(settings_file_path(), "/etc/kelu-ai/settings.json");
}

struct BadSettingsCase {
  const char* what;
  std::function<void(json&)> change;
  std::string error;
};

TEST(SettingsTest, FirstBadMemberIsNamedAndNoValueIsShown) {
  const std::string prefix = "Settings file f.json: member ";
  const std::string origin_rule =
      " must be an origin: https://host, or http:// for a loopback host, with no path";
  const BadSettingsCase cases[] = {
      {"missing group", [](json& j) { j.erase("env"); }, prefix + "env is missing"},
      {"missing origin", [](json& j) { j["env"].erase("KELU_AI_BASE_URL"); },
       prefix + "env.KELU_AI_BASE_URL is missing"},
      {"number", [](json& j) { j["env"]["APP_SOCKET_PASSWORD"] = 5; },
       prefix + "env.APP_SOCKET_PASSWORD must be a string"},
      {"empty secret", [](json& j) { j["env"]["KELU_AI_API_KEY"] = ""; },
       prefix + "env.KELU_AI_API_KEY must not be empty"},
      {"trailing slash", [](json& j) { j["env"]["ACCOUNT_BASE_URL"] = "https://a.example/"; },
       prefix + "env.ACCOUNT_BASE_URL" + origin_rule},
      {"path", [](json& j) { j["env"]["ACCOUNT_BASE_URL"] = "https://a.example/v2"; },
       prefix + "env.ACCOUNT_BASE_URL" + origin_rule},
      {"plain http off loopback",
       [](json& j) { j["env"]["JOB_LOG_SOCKET_URL"] = "http://jobs.example"; },
       prefix + "env.JOB_LOG_SOCKET_URL" + origin_rule},
      {"http to a lookalike host",
       [](json& j) { j["env"]["JOB_LOG_SOCKET_URL"] = "http://127.0.0.1.example"; },
       prefix + "env.JOB_LOG_SOCKET_URL" + origin_rule},
      {"user info", [](json& j) { j["env"]["KELU_AI_BASE_URL"] = "https://u@a.example"; },
       prefix + "env.KELU_AI_BASE_URL" + origin_rule},
      {"other scheme", [](json& j) { j["env"]["KELU_AI_BASE_URL"] = "wss://a.example"; },
       prefix + "env.KELU_AI_BASE_URL" + origin_rule},
      {"short key",
       [](json& j) { j["signing_keys"]["KELU_AI"]["PRODUCTION"] = "secret-value-too-short"; },
       prefix + "signing_keys.KELU_AI.PRODUCTION must be 50 characters long"},
      {"missing production key", [](json& j) { j["signing_keys"]["ACCOUNT"].erase("PRODUCTION"); },
       prefix + "signing_keys.ACCOUNT.PRODUCTION is missing"},
      {"long development key",
       [](json& j) { j["signing_keys"]["ACCOUNT"]["DEVELOPMENT"] = std::string(38, 'k'); },
       prefix + "signing_keys.ACCOUNT.DEVELOPMENT must be 37 characters long"},
      {"non-ASCII key",
       [](json& j) {
         j["signing_keys"]["KELU_AI"]["DEVELOPMENT"] = std::string(38, 'k') + "\xC3\xA9";
       },
       prefix + "signing_keys.KELU_AI.DEVELOPMENT must hold printable ASCII characters only"},
      {"client identifier", [](json& j) { j["client_identifier"] = "4C6F63616C6E657431"; },
       prefix + "client_identifier must be 18 lower-case hexadecimal digits"},
      {"update endpoint", [](json& j) { j["update"]["endpoint"] = "ftp://u.example/v.json"; },
       prefix + "update.endpoint must be an https URL, or http:// for a loopback host"},
      {"crash DSN type", [](json& j) { j["crash_report_dsn"] = nullptr; },
       prefix + "crash_report_dsn must be a string"},
  };
  for (const auto& c : cases) {
    json j = localnet_settings();
    c.change(j);
    const auto settings = parse_settings(j.dump(), "f.json");
    ASSERT_FALSE(settings.ok()) << c.what;
    EXPECT_EQ(settings.error(), c.error) << c.what;
    EXPECT_EQ(settings.error().find("secret-value"), std::string::npos) << c.what;
  }
}

TEST(SettingsTest, DevelopmentKeysAndUnknownMembersAreOptional) {
  json j = localnet_settings();
  j["signing_keys"]["KELU_AI"].erase("DEVELOPMENT");
  j["signing_keys"]["ACCOUNT"].erase("DEVELOPMENT");
  j["added_later"] = {{"x", 1}};
  const auto settings = parse_settings(j.dump(), "f.json");
  ASSERT_TRUE(settings.ok()) << settings.error();
  EXPECT_FALSE(settings->signing_keys.kelu_ai_development.has_value());
}

TEST(SettingsTest, OriginRule) {
  for (const char* good :
       {"https://api.example.com", "https://api.example.com:8443", "http://127.0.0.1:47101",
        "http://localhost:1", "http://[::1]:80", "https://[2001:db8::1]"}) {
    EXPECT_TRUE(is_valid_origin(good)) << good;
  }
  for (const char* bad : {"", "https://", "https://a.example/", "https://a.example?x",
                          "http://10.0.0.1", "https://a.example:port", "https://-a.example",
                          "https:// a.example", "HTTPS://a.example"}) {
    EXPECT_FALSE(is_valid_origin(bad)) << bad;
  }
}

TEST(SettingsTest, TextThatIsNotAnObject) {
  EXPECT_EQ(parse_settings("{", "f.json").error(), "Settings file f.json: not valid JSON");
  EXPECT_EQ(parse_settings("[]", "f.json").error(),
            "Settings file f.json: must hold a JSON object");
}

}  // namespace
}  // namespace kelu
