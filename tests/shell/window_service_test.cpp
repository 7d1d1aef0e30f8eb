#include "shell/window_service.hpp"

#include <gtest/gtest.h>

#include "support/test_app.hpp"

namespace kelu {
namespace {

using nlohmann::json;

// A window that records the actions asked of it.
class RecordingWindow : public NativeWindow {
 public:
  WindowState state() const override {
    WindowState s;
    s.label = "main";
    s.title = "Kelu AI - AI Edge Computing Sharing Economy";
    s.visible = visible;
    s.dark = true;
    s.inner_size = {1280, 720};
    return s;
  }
  void show() override { visible = true, actions.push_back("show"); }
  void hide() override { visible = false, actions.push_back("hide"); }
  void focus() override { actions.push_back("focus"); }
  void close() override { actions.push_back("close"); }
  void toggle_maximize() override { actions.push_back("toggle_maximize"); }
  std::vector<MonitorInfo> monitors() const override { return {monitor}; }
  std::optional<MonitorInfo> current_monitor() const override { return monitor; }
  std::optional<MonitorInfo> primary_monitor() const override { return std::nullopt; }
  std::optional<MonitorInfo> monitor_at(PhysicalPosition) const override { return monitor; }
  PhysicalPosition cursor_position() const override { return {3, 4}; }

  bool visible = false;
  std::vector<std::string> actions;
  MonitorInfo monitor{"Screen", {0, 0}, {1600, 900}, 1.0};
};

class WindowServiceTest : public ::testing::Test {
 protected:
  std::string call(const std::string& command, json arguments = json::object(),
                   std::string label = "main") {
    std::string answer = "not a command";
    PluginCall plugin_call{
        command, std::move(arguments), std::move(label), nullptr,
        Responder([&](Result<std::string> r) { answer = r ? *r : "error: " + r.error(); })};
    if (!service.handle(plugin_call)) plugin_call.responder.reject("not a command");
    return answer;
  }

  RecordingWindow window;
  WindowService service{[this](std::string_view label) -> NativeWindow* {
    return label == "main" ? &window : nullptr;
  }};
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

TEST_F(WindowServiceTest, QueriesAnswerTheWindowsState) {
  EXPECT_EQ(call("title"), R"("Kelu AI - AI Edge Computing Sharing Economy")");
  EXPECT_EQ(call("theme"), R"("dark")");
  EXPECT_EQ(call("inner_size"), R"({"height":720,"width":1280})");
  EXPECT_EQ(call("is_resizable"), "false");
  EXPECT_EQ(call("cursor_position"), R"({"x":3,"y":4})");
  EXPECT_EQ(call("primary_monitor"), "null");
  EXPECT_EQ(
      call("available_monitors"),
      R"([{"name":"Screen","position":{"x":0,"y":0},"scaleFactor":1.0,"size":{"height":900,"width":1600}}])");
  EXPECT_EQ(call("get_all_windows"), R"(["main"])");
  EXPECT_EQ(call("destroy"), "error: not a command");
  EXPECT_TRUE(window.actions.empty());
}

}  // namespace
}  // namespace kelu
