// Tests of the "event" plug-in: listeners and the events raised into the page.

#include "shell/event_service.hpp"

#include <gtest/gtest.h>

#include "shell/bridge_script.hpp"
#include "support/test_app.hpp"

namespace kelu {
namespace {

using nlohmann::json;

class EventServiceTest : public ::testing::Test {
 protected:
  // Calls one command of the service on the main thread; answers its reply or error text.
  std::string call(const std::string& command, json arguments) {
    std::string answer;
    app->loop.run_and_wait([&] {
      PluginCall plugin_call{
          command, std::move(arguments), "main", app,
          Responder([&](Result<std::string> r) { answer = r ? *r : "error: " + r.error(); })};
      if (!service.handle(plugin_call)) plugin_call.responder.reject("not a command");
    });
    return answer;
  }

  bool listening(std::string_view event) {
    bool result = false;
    app->loop.run_and_wait([&] { result = service.is_listening(event); });
    return result;
  }

  EventService service;
  std::shared_ptr<testing::TestApp> app = std::make_shared<testing::TestApp>();
};

TEST_F(EventServiceTest, ListenersComeAndGo) {
  EXPECT_FALSE(listening("window://close-requested"));
  EXPECT_EQ(call("listen", {{"event", "window://close-requested"}, {"handler", 3}}), "3");
  EXPECT_EQ(call("listen", {{"event", "window://close-requested"}, {"handler", 4}}), "4");
  EXPECT_TRUE(listening("window://close-requested"));
  EXPECT_EQ(call("unlisten", {{"event", "window://close-requested"}, {"eventId", 3}}), "null");
  EXPECT_TRUE(listening("window://close-requested"));
  EXPECT_EQ(call("unlisten", {{"event", "window://close-requested"}, {"eventId", 4}}), "null");
  EXPECT_FALSE(listening("window://close-requested"));

  EXPECT_EQ(call("listen", {{"event", "deep-link://new-url"}, {"handler", 5}}), "5");
  app->loop.run_and_wait([&] { service.page_reloaded(); });
  EXPECT_FALSE(listening("deep-link://new-url"));
}

TEST_F(EventServiceTest, BadArgumentsAreErrors) {
  EXPECT_EQ(call("listen", {{"handler", 1}}), "error: invalid args `event`: expected a string");
  EXPECT_EQ(call("listen", {{"event", "e"}, {"handler", "1"}}),
            "error: invalid args `handler`: expected an integer");
  EXPECT_EQ(call("unlisten", json::array()), "error: invalid args `event`: expected a string");
  EXPECT_EQ(call("destroy", json::object()), "error: not a command");
}

TEST_F(EventServiceTest, EmitsIntoThePageOfTheMainWindow) {
  EXPECT_EQ(call("emit", {{"event", "a\"b"}, {"payload", {{"x", "</script>"}}}}), "null");
  EXPECT_EQ(call("emit_to", {{"target", "other"}, {"event", "e"}}), "null");
  EXPECT_EQ(call("emit_to", {{"target", {{"kind", "Window"}, {"label", "main"}}}, {"event", "e"}}),
            "null");
  const auto scripts = app->main_view.scripts();
  ASSERT_EQ(scripts.size(), 2u);
  EXPECT_EQ(scripts[0],
            R"(window.__KELU_IPC__ && window.__KELU_IPC__.__deliver("a\"b", {"x":"</script>"}))");
  EXPECT_EQ(scripts[1], event_script("e", nullptr));
}

TEST_F(EventServiceTest, EmitFromAWorkerWaitsForTheMainThread) {
  EXPECT_TRUE(
      EventService::emit(*app, "deep-link://new-url", json::array({"kelu-ai-desktop://x"})).ok());
  ASSERT_EQ(app->main_view.scripts().size(), 1u);
  EXPECT_EQ(app->main_view.scripts()[0],
            event_script("deep-link://new-url", json::array({"kelu-ai-desktop://x"})));
  app->loop.end();
  EXPECT_EQ(EventService::emit(*app, "e", nullptr).error(), "the event loop has ended");
}

}  // namespace
}  // namespace kelu
