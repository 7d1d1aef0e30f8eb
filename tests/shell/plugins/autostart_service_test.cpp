// Tests of the "autostart" plug-in: the entry's Exec value and its commands.

#include "shell/plugins/autostart_service.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "shell/fake_plugin_host.hpp"

namespace kelu {
namespace {

TEST(AutostartServiceTest, ExecValueQuotesAndEscapesAsDesktopEntriesRequire) {
  const std::pair<std::vector<std::string>, std::string> cases[] = {
      {{"/opt/kelu/KELU_AI"}, "/opt/kelu/KELU_AI"},
      {{"/home/a b/KELU_AI"}, R"("/home/a b/KELU_AI")"},
      {{R"(/home/it's "here"/KELU_AI)"}, R"("/home/it's \\"here\\"/KELU_AI")"},
      {{R"(/opt/back\slash/$HOME/`x`)"}, R"("/opt/back\\\\slash/\\$HOME/\\`x\\`")"},
      {{"/opt/100%/KELU_AI"}, "/opt/100%%/KELU_AI"},
      {{"/opt/line\nbreak"}, R"("/opt/line\nbreak")"},
      {{"/opt/x", "--flag", ""}, R"(/opt/x --flag "")"},
  };
  for (const auto& [arguments, expected] : cases) {
    EXPECT_EQ(desktop_exec_value(arguments), expected) << arguments.front();
  }
}

class AutostartServiceCallTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern =
        (std::filesystem::temp_directory_path() / "kelu-autostart-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    config_ = pattern;
    const char* old = std::getenv("XDG_CONFIG_HOME");
    if (old) old_config_ = old;
    setenv("XDG_CONFIG_HOME", config_.c_str(), 1);
    service_.start(host_);
  }
  void TearDown() override {
    old_config_ ? setenv("XDG_CONFIG_HOME", old_config_->c_str(), 1) : unsetenv("XDG_CONFIG_HOME");
    std::filesystem::remove_all(config_);
  }

  std::string call(const std::string& command) {
    testing::AnswerWaiter waiter;
    PluginCall plugin_call{command, nlohmann::json::object(), "main", nullptr, waiter.responder()};
    if (!service_.handle(plugin_call)) return "not a command";
    return waiter.wait();
  }

  std::filesystem::path entry() const {
    return config_ / "autostart" / "com.zorvane.tovak.desktop.desktop";
  }

  std::filesystem::path config_;
  std::optional<std::string> old_config_;
  const std::filesystem::path executable_ = "/home/it's a \"test\"/KELU_AI";
  testing::FakePluginHost host_{testing::plugin_test_context()};
  AutostartService service_{executable_};
};

TEST_F(AutostartServiceCallTest, EnableWritesTheEntryAndDisableRemovesIt) {
  EXPECT_EQ(call("is_enabled"), "false");
  EXPECT_EQ(call("disable"), "null");  // nothing to remove is no failure
  EXPECT_EQ(call("enable"), "null");
  EXPECT_EQ(call("is_enabled"), "true");

  std::ifstream in(entry());
  std::stringstream text;
  text << in.rdbuf();
  EXPECT_EQ(text.str(),
            "[Desktop Entry]\n"
            "Type=Application\n"
            "Version=1.0\n"
            "Name=Kelu AI\n"
            "Exec=\"/home/it's a \\\\\"test\\\\\"/KELU_AI\"\n"
            "Terminal=false\n"
            "X-GNOME-Autostart-enabled=true\n");
  EXPECT_EQ(call("enable"), "null");  // again: the same entry
  EXPECT_EQ(call("disable"), "null");
  EXPECT_FALSE(std::filesystem::exists(entry()));
  EXPECT_EQ(call("is_enabled"), "false");
  EXPECT_EQ(call("toggle"), "not a command");
}

TEST_F(AutostartServiceCallTest, FailuresAreAnswered) {
  // The autostart folder's place is taken by a file.
  std::ofstream(config_ / "autostart") << "x";
  EXPECT_EQ(call("enable").rfind("error: cannot create ", 0), 0u);
  EXPECT_EQ(call("is_enabled"), "false");
}

}  // namespace
}  // namespace kelu
