#include "access_list.hpp"

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace kelu {
namespace {

const AccessList list = AccessList::application();

std::string decision(std::string_view key, std::string_view window,
                     PageOrigin origin = PageOrigin::application) {
  const auto result = list.check(key, window, "", origin);
  return result ? "allowed" : result.error();
}

TEST(AccessListTest, GrantsTheCommandsOfEveryPlugin) {
  std::map<std::string, int> per_plugin;
  for (const auto key : list.keys()) {
    ASSERT_TRUE(key.starts_with("plugin:")) << key;
    per_plugin[std::string(key.substr(7, key.find('|') - 7))]++;
  }
  EXPECT_EQ(list.keys().size(), 120u);
  const std::map<std::string, int> expected = {
      {"window", 29},   {"menu", 22},        {"tray", 11},  {"path", 8},    {"os", 8},
      {"app", 5},       {"webview", 5},      {"image", 5},  {"dialog", 5},  {"event", 4},
      {"updater", 4},   {"autostart", 3},    {"opener", 2}, {"process", 2}, {"prevent-default", 2},
      {"resources", 1}, {"secure-store", 3}, {"bytes", 1},
  };
  EXPECT_EQ(per_plugin, expected);
}

TEST(AccessListTest, DecidesByKeyAndWindow) {
  const std::string rejected = " not allowed by ACL";
  const struct {
    std::string key, window, expected;
  } cases[] = {
      {"plugin:window|show", "main", "allowed"},
      {"plugin:window|show", "other", "Command plugin:window|show" + rejected},
      {"plugin:window|set_focus", "main", "allowed"},
      {"plugin:event|listen", "main", "allowed"},
      {"plugin:bytes|take", "main", "allowed"},
      {"plugin:bytes|take", "other", "Command plugin:bytes|take" + rejected},
      {"plugin:app|version", "main", "allowed"},
      {"plugin:os|hostname", "main", "allowed"},
      {"plugin:secure-store|get", "main", "allowed"},
      {"plugin:secure-store|set", "other", "Command plugin:secure-store|set" + rejected},
      {"plugin:updater|check", "main", "allowed"},
      {"plugin:prevent-default|keyboard", "main", "allowed"},
      {"plugin:prevent-default|pointer", "any-window", "allowed"},
      {"plugin:window|destroy", "main", "Command plugin:window|destroy" + rejected},
      {"plugin:window|minimize", "main", "Command plugin:window|minimize" + rejected},
      {"plugin:window|set_title", "main", "Command plugin:window|set_title" + rejected},
      {"plugin:webview|create_webview_window", "main",
       "Command plugin:webview|create_webview_window" + rejected},
      {"plugin:app|app_hide", "main", "Command plugin:app|app_hide" + rejected},
      {"plugin:opener|open_path", "main", "Command plugin:opener|open_path" + rejected},
      {"plugin:deep-link|get_current", "main", "Command plugin:deep-link|get_current" + rejected},
      {"plugin:deep-link|get_current", "other", "Command plugin:deep-link|get_current" + rejected},
      {"plugin:no-such-plugin|run", "main", "Command plugin:no-such-plugin|run" + rejected},
      {"plugin:window|Show", "main", "Command plugin:window|Show" + rejected},
      {"docker_ping", "main", "allowed"},
      {"docker_ping", "other", "allowed"},
      {"load_env_config", "", "allowed"},
  };
  for (const auto& c : cases) EXPECT_EQ(decision(c.key, c.window), c.expected) << c.key;
}

TEST(AccessListTest, NoGrantAdmitsARemotePage) {
  EXPECT_EQ(decision("plugin:window|show", "main", PageOrigin::remote),
            "Command plugin:window|show not allowed by ACL");
  EXPECT_EQ(decision("plugin:prevent-default|keyboard", "main", PageOrigin::remote),
            "Command plugin:prevent-default|keyboard not allowed by ACL");
}

TEST(AccessListTest, OpenerScopeAllowsWebMailAndPhoneOnly) {
  const struct {
    const char* url;
    bool allowed;
  } cases[] = {
      {"https://example.test/shop?x=1", true},
      {"http://127.0.0.1:8080/a/b", true},
      {"mailto:support@example.test", true},
      {"tel:+4912345", true},
      {"file:///etc/passwd", false},
      {"ftp://example.test/file", false},
      {"javascript:alert(1)", false},
      {"kelu-ai-desktop://login/callback?token=t", false},
      {"HTTPS://example.test", false},
      {" https://example.test", false},
      {"", false},
  };
  for (const auto& c : cases) EXPECT_EQ(url_in_opener_scope(c.url), c.allowed) << c.url;
}

TEST(AccessListTest, GlobMatchesWholeTexts) {
  EXPECT_TRUE(glob_match("*", ""));
  EXPECT_TRUE(glob_match("main", "main"));
  EXPECT_FALSE(glob_match("main", "main2"));
  EXPECT_TRUE(glob_match("a*b*c", "a/x/b//c"));
  EXPECT_FALSE(glob_match("a*b*c", "a/x/b//cd"));
  EXPECT_TRUE(glob_match("**x", "yyx"));
}

}  // namespace
}  // namespace kelu
