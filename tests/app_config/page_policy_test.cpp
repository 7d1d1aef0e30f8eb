// The page's content security policy from the settings' origins.
#include "page_policy.hpp"

#include <gtest/gtest.h>

#include <map>

namespace kelu {
namespace {

// The policy's directives by name, each with its sources.
std::map<std::string, std::string> directives(const std::string& policy) {
  std::map<std::string, std::string> found;
  std::size_t at = 0;
  while (at < policy.size()) {
    auto end = policy.find("; ", at);
    if (end == std::string::npos) end = policy.size();
    const std::string item = policy.substr(at, end - at);
    const auto space = item.find(' ');
    EXPECT_TRUE(found.emplace(item.substr(0, space), item.substr(space + 1)).second) << item;
    at = end + 2;
  }
  return found;
}

class PagePolicyTest : public ::testing::Test {
 protected:
  void SetUp() override {
    auto loaded = load_settings(KELU_SOURCE_DIR "/settings/localnet.json");
    ASSERT_TRUE(loaded);
    settings = *loaded;
  }
  Settings settings;
};

TEST_F(PagePolicyTest, ScriptsOnlyFromTheAppAndConnectionsOnlyToTheSettingsOrigins) {
  const auto d = directives(page_content_security_policy(settings));
  EXPECT_EQ(d.at("script-src"), "'self'");  // no inline script, no eval
  EXPECT_EQ(d.at("default-src"), "'self'");
  for (const char* closed : {"object-src", "frame-src", "child-src", "frame-ancestors"}) {
    EXPECT_EQ(d.at(closed), "'none'") << closed;
  }
  EXPECT_EQ(d.at("connect-src"),
            "'self' kelu: http://127.0.0.1:47101 http://127.0.0.1:47103 ws://127.0.0.1:47103 "
            "http://127.0.0.1:47104 ws://127.0.0.1:47104 https://www.google-analytics.com");
  EXPECT_EQ(d.at("img-src"), "'self' http://127.0.0.1:47101");
  EXPECT_EQ(d.at("media-src"), "'self' http://127.0.0.1:47101 blob:");
  EXPECT_EQ(d.at("font-src"), "'self'");

  settings.env.app_socket_url = "https://qr.example";
  settings.env.job_log_socket_url = "https://jobs.example:8443";
  const auto secure = directives(page_content_security_policy(settings)).at("connect-src");
  EXPECT_NE(secure.find(" https://qr.example wss://qr.example "), std::string::npos) << secure;
  EXPECT_NE(secure.find(" https://jobs.example:8443 wss://jobs.example:8443 "), std::string::npos)
      << secure;
}

TEST_F(PagePolicyTest, TheCrashReportHostIsReachableWithoutItsKey) {
  const struct {
    const char* dsn;
    const char* added;  // nothing added when empty
  } cases[] = {
      {"https://0123abcd@o42.reports.example/7", "https://o42.reports.example"},
      {"https://key@reports.example:8443/7?x=1", "https://reports.example:8443"},
      {"", ""},
      {"not a dsn", ""},
      {"http://key@reports.example/7", ""},  // plain http only on loopback
      {"https://key@bad host/7", ""},
  };
  const std::string plain = directives(page_content_security_policy(settings)).at("connect-src");
  for (const auto& c : cases) {
    settings.crash_report_dsn = c.dsn;
    const std::string connect =
        directives(page_content_security_policy(settings)).at("connect-src");
    EXPECT_EQ(connect, *c.added ? plain + " " + c.added : plain) << c.dsn;
    EXPECT_EQ(connect.find("key"), std::string::npos) << c.dsn;
  }
}

}  // namespace
}  // namespace kelu
