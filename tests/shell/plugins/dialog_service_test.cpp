// Tests of the "dialog" plug-in over a recording dialog shower.

#include <gtest/gtest.h>

#include "shell/plugin_host_stub.hpp"
#include "shell/plugins/dialog_service.hpp"

namespace kelu {
namespace {

using nlohmann::json;
using Kind = DialogRequest::Kind;
using Buttons = DialogRequest::Buttons;

class DialogServiceTest : public ::testing::Test {
 protected:
  void SetUp() override { service.start(host); }

  // The page's answer when the user answers the dialog with `confirmed`.
  std::string call(const std::string& command, json arguments, bool confirmed) {
    std::string answer = "unanswered";
    PluginCall plugin_call{
        command, std::move(arguments), "main", nullptr,
        Responder([&](Result<std::string> r) { answer = r ? *r : "error: " + r.error(); })};
    if (!service.handle(plugin_call)) return "not a command";
    if (pending) std::exchange(pending, nullptr)(confirmed);
    return answer;
  }

  std::vector<DialogRequest> shown;
  std::function<void(bool)> pending;
  DialogService service{[this](const DialogRequest& request, std::function<void(bool)> done) {
    shown.push_back(request);
    pending = std::move(done);
  }};
  testing::StubPluginHost host;
};

TEST_F(DialogServiceTest, ShowsEachDialogAndAnswersTheChoice) {
  const struct {
    std::string command;
    json arguments;
    bool confirmed;
    std::string answer;
    std::string title;
    Kind kind;
    Buttons buttons;
  } cases[] = {
      {"message", {{"message", "Saved"}}, true, "null", "Kelu AI", Kind::info, Buttons::ok},
      {"message",
       {{"message", "Failed"}, {"title", "Docker"}, {"kind", "error"}},
       false,
       "null",
       "Docker",
       Kind::error,
       Buttons::ok},
      {"ask",
       {{"message", "Remove?"}, {"kind", "warning"}},
       true,
       "true",
       "Kelu AI",
       Kind::warning,
       Buttons::yes_no},
      {"ask",
       {{"message", "Remove?"}, {"title", nullptr}},
       false,
       "false",
       "Kelu AI",
       Kind::info,
       Buttons::yes_no},
      {"confirm", {{"message", "Go on?"}}, true, "true", "Kelu AI", Kind::info, Buttons::ok_cancel},
      {"confirm",
       {{"message", "Go on?"}},
       false,
       "false",
       "Kelu AI",
       Kind::info,
       Buttons::ok_cancel},
  };
  for (const auto& c : cases) {
    shown.clear();
    EXPECT_EQ(call(c.command, c.arguments, c.confirmed), c.answer) << c.command;
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].message, c.arguments["message"]);
    EXPECT_EQ(shown[0].title, c.title);
    EXPECT_EQ(shown[0].kind, c.kind);
    EXPECT_EQ(shown[0].buttons, c.buttons);
  }
}

TEST_F(DialogServiceTest, RejectsBadArgumentsWithoutShowingAnything) {
  const struct {
    json arguments;
    std::string answer;
  } cases[] = {
      {json::object(), "error: invalid args `message`: expected a string"},
      {{{"message", "m"}, {"title", 3}}, "error: invalid args `title`: expected a string"},
      {{{"message", "m"}, {"kind", "fatal"}},
       "error: invalid args `kind`: expected \"info\", \"warning\" or \"error\""},
  };
  for (const auto& c : cases) EXPECT_EQ(call("confirm", c.arguments, true), c.answer);
  EXPECT_TRUE(shown.empty());
  EXPECT_EQ(call("open", json::object(), true), "not a command");
}

TEST_F(DialogServiceTest, ShowsThePagesAlertAndConfirm) {
  ASSERT_TRUE(host.page_dialogs);
  std::optional<bool> confirmed;
  host.page_dialogs({"Sure?", true}, [&](bool answer) { confirmed = answer; });
  std::exchange(pending, nullptr)(true);
  EXPECT_EQ(confirmed, true);
  host.page_dialogs({"Done", false}, [](bool) {});
  ASSERT_EQ(shown.size(), 2u);
  EXPECT_EQ(shown[0].message, "Sure?");
  EXPECT_EQ(shown[0].title, "Kelu AI");
  EXPECT_EQ(shown[0].buttons, Buttons::ok_cancel);
  EXPECT_EQ(shown[1].message, "Done");
  EXPECT_EQ(shown[1].buttons, Buttons::ok);
}

}  // namespace
}  // namespace kelu
