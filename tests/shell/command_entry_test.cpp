// Tests of the command entry: the key and origin checks, plug-in calls and the dispatcher.

#include "shell/command_entry.hpp"

#include <gtest/gtest.h>

#include <future>

#include "config.hpp"
#include "managed_records.hpp"
#include "shell/bridge_script.hpp"
#include "support/test_app.hpp"

namespace kelu {
namespace {

using nlohmann::json;

// A plug-in that answers its one command with the arguments it received.
class EchoService : public PluginService {
 public:
  explicit EchoService(std::string command) : command_(std::move(command)) {}

  bool handle(PluginCall& call) override {
    if (call.command != command_) return false;
    call.responder.resolve(json{{"window", call.window_label}, {"args", call.arguments}});
    return true;
  }

 private:
  std::string command_;
};

class CommandEntryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    auto settings = load_settings(KELU_SOURCE_DIR "/settings/localnet.json");
    ASSERT_TRUE(settings.ok());
    ASSERT_TRUE(register_managed_records(*state, *settings).ok());
    CommandTable commands = application_commands(*settings);
    // A command of this test: it answers the page generation its call came from.
    commands.add("page_of_call", SyncCommand([](CommandInputs& in) -> Result<AnswerValue> {
                   return AnswerValue(in.page());
                 }));
    dispatcher.emplace(std::move(commands), state, runtime);
    plugins.add("window", std::make_shared<EchoService>("title"));
    entry.emplace(key, access_list, plugins, *dispatcher, *state->get<PageGenerations>());
  }

  // Sends one bridge message from `sender` and answers the bridge's reply text.
  std::string send(const std::string& message, PageSender sender = main_page()) {
    std::promise<std::string> reply;
    auto replied = reply.get_future();
    app->loop.run_and_wait([&] {
      entry->receive(message, sender, app,
                     Responder([&](Result<std::string> r) { reply.set_value(bridge_reply(r)); }));
    });
    EXPECT_EQ(replied.wait_for(std::chrono::seconds(5)), std::future_status::ready);
    return replied.get();
  }

  std::string call(const std::string& command, json args = json::object()) {
    return send(json{{"key", key}, {"cmd", command}, {"args", args}}.dump());
  }

  static PageSender main_page() { return {PageOrigin::application, "main", "main"}; }

  const std::string key = "rG7#kL2!pQ9@wX4$zT1&";
  std::shared_ptr<ManagedState> state = std::make_shared<ManagedState>();
  CommandRuntime runtime;
  AccessList access_list = AccessList::application();
  PluginRegistry plugins;
  std::optional<Dispatcher> dispatcher;
  std::optional<CommandEntry> entry;
  std::shared_ptr<testing::TestApp> app = std::make_shared<testing::TestApp>();
};

TEST_F(CommandEntryTest, RefusesMessagesWithoutTheKeyOrFromAnotherOrigin) {
  const std::string refused = json{{"error", refused_message_text}}.dump();
  const struct {
    std::string message;
    PageSender sender;
  } cases[] = {
      {json{{"cmd", "load_env_config"}, {"args", json::object()}}.dump(), main_page()},
      {json{{"key", "wrong-key-of-20-char"}, {"cmd", "load_env_config"}}.dump(), main_page()},
      {json{{"key", key + "x"}, {"cmd", "load_env_config"}}.dump(), main_page()},
      {json{{"key", 7}, {"cmd", "load_env_config"}}.dump(), main_page()},
      {json{{"key", key}, {"cmd", 42}}.dump(), main_page()},
      {json{{"key", key}, {"cmd", "load_env_config"}}.dump(),
       PageSender{PageOrigin::remote, "main", "main"}},
      {json{{"key", key}, {"cmd", "load_env_config"}, {"bytes", {1, 300}}}.dump(), main_page()},
      {"not json", main_page()},
      {json::array({key, "load_env_config"}).dump(), main_page()},
      {"", main_page()},
  };
  for (const auto& c : cases) EXPECT_EQ(send(c.message, c.sender), refused) << c.message;
  // Nothing reached a command.
  EXPECT_TRUE(app->main_view.scripts().empty());
}

TEST_F(CommandEntryTest, CarriesOwnCommandsToTheDispatcher) {
  EXPECT_EQ(call("load_env_config"), R"({"ok":null})");
  ASSERT_EQ(app->main_view.scripts().size(), 1u);
  EXPECT_TRUE(app->main_view.scripts()[0].starts_with("window.config = {\"APP_SOCKET_URL\""));
  EXPECT_EQ(call("check_is_msix"), R"({"ok":false})");
  EXPECT_EQ(call("docker_Ping "), R"({"error":"Command docker_Ping  not found"})");
  const json missing = {{"error",
                         "invalid args `data` for command `generate_signature`: command "
                         "generate_signature missing required key data"}};
  EXPECT_EQ(call("generate_signature", {{"serviceType", "KELU_AI"}}), missing.dump());
  const json bytes = {{"error",
                       "invalid args `serviceType` for command `generate_signature`: command "
                       "generate_signature expected a value for key serviceType but the IPC call "
                       "used a bytes payload"}};
  EXPECT_EQ(send(json{{"key", key}, {"cmd", "generate_signature"}, {"bytes", {1, 2}}}.dump()),
            bytes.dump());
}

TEST_F(CommandEntryTest, EachCallCarriesThePageGenerationItCameFrom) {
  auto& pages = *state->get<PageGenerations>();
  EXPECT_EQ(call("page_of_call"), R"({"ok":0})");
  pages.begin_next();
  pages.begin_next();
  EXPECT_EQ(call("page_of_call"), R"({"ok":2})");
}

TEST_F(CommandEntryTest, PluginCommandsPassTheAccessListFirst) {
  EXPECT_EQ(call("plugin:window|destroy"),
            R"({"error":"Command plugin:window|destroy not allowed by ACL"})");
  EXPECT_EQ(call("plugin:nothing|here"),
            R"({"error":"Command plugin:nothing|here not allowed by ACL"})");
  EXPECT_EQ(send(json{{"key", key}, {"cmd", "plugin:window|show"}}.dump(),
                 PageSender{PageOrigin::application, "second", ""}),
            R"({"error":"Command plugin:window|show not allowed by ACL"})");
  // Granted, but no service of that identifier is registered.
  EXPECT_EQ(call("plugin:os|hostname"), R"({"error":"Plug-in os is not available"})");
  // Granted, registered, but not a command of the service.
  EXPECT_EQ(call("plugin:window|show"), R"({"error":"Command plugin:window|show not found"})");
}

TEST_F(CommandEntryTest, PluginCommandsReachTheirService) {
  plugins.add("os", std::make_shared<EchoService>("hostname"));
  EXPECT_EQ(call("plugin:os|hostname", {{"a", 1}}), R"({"ok":{"args":{"a":1},"window":"main"}})");
  EXPECT_EQ(call("plugin:window|title"), R"({"ok":{"args":{},"window":"main"}})");
}

}  // namespace
}  // namespace kelu
