// Tests of the "window" plug-in over a recording window.

#include "shell/window_service.hpp"

#include <gtest/gtest.h>

#include "support/recording_window.hpp"
#include "support/test_app.hpp"

namespace kelu {
namespace {

using nlohmann::json;

// call() hands the service a page's command and gives the answer back as text, with rejections
// marked "error: ". Only the label "main" leads to a window.
class WindowServiceTest : public ::testing::Test {
 protected:
  std::string call(const std::string& command, json arguments = json::object(),
                   std::string label = "main") {
    // The responder writes into this local by reference, so the service has to answer before
    // call() returns.
    std::string answer = "not a command";
    PluginCall plugin_call{
        command, std::move(arguments), std::move(label), nullptr,
        Responder([&](Result<std::string> r) { answer = r ? *r : "error: " + r.error(); })};
    // A command the service does not know comes back as "error: not a command"; the bare text
    // would mean it was taken but never answered.
    if (!service.handle(plugin_call)) plugin_call.responder.reject("not a command");
    return answer;
  }

  testing::RecordingWindow window;
  bool tray_shown = true;
  // Both lambdas read the fixture when they are called, so a test can flip tray_shown between two
  // commands on the same service.
  WindowService service{[this](std::string_view label) -> NativeWindow* {
                          return label == "main" ? &window : nullptr;
                        },
                        [this] { return tray_shown; }};
};

TEST_F(WindowServiceTest, ActionsDriveTheSendingWindow) {
  EXPECT_EQ(call("is_visible"), "false");
  EXPECT_EQ(call("show"), "null");
  EXPECT_EQ(call("is_visible"), "true");
  EXPECT_EQ(call("set_focus"), "null");
  EXPECT_EQ(call("hide"), "null");
  EXPECT_EQ(call("close"), "null");
  EXPECT_EQ(window.actions, (std::vector<std::string>{"show", "focus", "hide", "close"}));
  EXPECT_EQ(call("show", json::object(), "other"), "error: window not found");
}

TEST_F(WindowServiceTest, HideMinimisesWhileNoTrayIconShows) {
  tray_shown = false;
  EXPECT_EQ(call("show"), "null");
  EXPECT_EQ(call("hide"), "null");
  // The recording window still counts as visible after being minimised, unlike after a real hide.
  EXPECT_EQ(call("is_visible"), "true");
  tray_shown = true;
  EXPECT_EQ(call("hide"), "null");
  EXPECT_EQ(window.actions, (std::vector<std::string>{"show", "minimize", "hide"}));
}

TEST_F(WindowServiceTest, QueriesAnswerTheWindowsState) {
  EXPECT_EQ(call("title"), R"("Kelu AI - AI Edge Computing Sharing Economy")");
  EXPECT_EQ(call("theme"), R"("dark")");
  EXPECT_EQ(call("inner_size"), R"({"height":720,"width":1280})");
  EXPECT_EQ(call("is_resizable"), "false");
  EXPECT_EQ(call("cursor_position"), R"({"x":3,"y":4})");
  // Having no primary monitor is an answer, JSON null, and not a rejection.
  EXPECT_EQ(call("primary_monitor"), "null");
  EXPECT_EQ(
      call("available_monitors"),
      R"([{"name":"Screen","position":{"x":0,"y":0},"scaleFactor":1.0,"size":{"height":900,"width":1600}}])");
  EXPECT_EQ(call("get_all_windows"), R"(["main"])");
  EXPECT_EQ(call("destroy"), "error: not a command");
  // Queries must leave no trace among the recorded actions, and neither may the unknown command.
  EXPECT_TRUE(window.actions.empty());
}

}  // namespace
}  // namespace kelu
