// The command table and the dispatcher: names, arguments, managed records and answers.

#include "lib.hpp"

#include <gtest/gtest.h>

#include <boost/asio/steady_timer.hpp>
#include <boost/asio/this_coro.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <future>

#include "config.hpp"
#include "security/sign_data.hpp"
#include "support/test_app.hpp"

namespace kelu {
namespace {

using nlohmann::json;

// A page call whose answer can be awaited.
struct Call {
  std::promise<Result<std::string>> answer;
  std::future<Result<std::string>> answered = answer.get_future();

  Request request(std::string command, CommandArguments arguments,
                  std::shared_ptr<AppHandle> app = nullptr) {
    return Request{std::move(command), std::move(arguments), std::move(app),
                   Responder([this](Result<std::string> r) { answer.set_value(std::move(r)); })};
  }

  Result<std::string> get() {
    EXPECT_EQ(answered.wait_for(std::chrono::seconds(5)), std::future_status::ready);
    return answered.get();
  }
};

std::string answer_text(Result<std::string> r) { return r ? *r : "error: " + r.error(); }

class DispatcherTest : public ::testing::Test {
 protected:
  void SetUp() override {
    auto loaded = load_settings(KELU_SOURCE_DIR "/settings/localnet.json");
    ASSERT_TRUE(loaded.ok());
    settings = *loaded;
    auto config = EnvConfig::create("PRODUCTION", settings.env);
    state->manage(std::make_shared<EnvConfig>(*config));
  }

  Dispatcher application_dispatcher() {
    return Dispatcher(application_commands(settings), state, runtime);
  }

  // Dispatches one call and returns its answer as text ("error: ..." for a rejection).
  std::string call(Dispatcher& dispatcher, std::string command, CommandArguments arguments,
                   std::shared_ptr<AppHandle> app = nullptr) {
    Call c;
    auto request = c.request(std::move(command), std::move(arguments), std::move(app));
    EXPECT_TRUE(dispatcher.dispatch_command(request));
    return answer_text(c.get());
  }

  Settings settings;
  std::shared_ptr<ManagedState> state = std::make_shared<ManagedState>();
  CommandRuntime runtime;
};

TEST_F(DispatcherTest, NamesMatchByteForByte) {
  Dispatcher dispatcher = application_dispatcher();
  for (const char* name : {"Generate_signature", "generate_signature ", "", "plugin:window|show"}) {
    Call c;
    auto request = c.request(name, json::object());
    EXPECT_FALSE(dispatcher.dispatch_command(request)) << name;
    EXPECT_EQ(request.command, name);  // left to the shell, untouched
  }
}

TEST_F(DispatcherTest, SignatureArgumentsAreTakenInOrderWithTheReadersTexts) {
  Dispatcher dispatcher = application_dispatcher();
  const std::string prefix = "error: invalid args ";
  const struct {
    CommandArguments arguments;
    std::string answer;
  } cases[] = {
      {json::object(),
       prefix + "`serviceType` for command `generate_signature`: command generate_signature "
                "missing required key serviceType"},
      {json{{"serviceType", "KELU_AI"}},
       prefix + "`data` for command `generate_signature`: command generate_signature missing "
                "required key data"},
      {json{{"serviceType", "KELU_AI"}, {"data", nullptr}},
       prefix + "`data` for command `generate_signature`: invalid type: null, expected a string"},
      {json{{"serviceType", 5}, {"data", "x"}},
       prefix + "`serviceType` for command `generate_signature`: invalid type: integer `5`, "
                "expected a string"},
      {json::array({"KELU_AI", "x"}),
       prefix + "`serviceType` for command `generate_signature`: command generate_signature "
                "missing required key serviceType"},
      {BytesPayload{{1, 2, 3}},
       prefix + "`serviceType` for command `generate_signature`: command generate_signature "
                "expected a value for key serviceType but the IPC call used a bytes payload"},
      {json{{"serviceType", "kelu_ai"}, {"data", "x"}}, "error: Invalid service type"},
      {json{{"serviceType", "ACCOUNT"}, {"data", ""}, {"extra", 1}},
       "\"" + *generate_signature(settings.signing_keys, "PRODUCTION", "ACCOUNT", "") + "\""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(call(dispatcher, "generate_signature", c.arguments), c.answer);
  }
}

TEST_F(DispatcherTest, RecordThatIsNotManagedIsNamed) {
  Dispatcher dispatcher(application_commands(settings), std::make_shared<ManagedState>(), runtime);
  EXPECT_EQ(call(dispatcher, "generate_signature", json{{"serviceType", "KELU_AI"}, {"data", ""}}),
            "error: state not managed for field `envConfig` on command `generate_signature`; the "
            "record must be registered before the command is used");
}

TEST_F(DispatcherTest, LoadEnvConfigAnswersNullAndSetsTheWindowConfig) {
  Dispatcher dispatcher = application_dispatcher();
  auto app = std::make_shared<testing::TestApp>();
  std::string answer;
  app->loop.run_and_wait([&] { answer = call(dispatcher, "load_env_config", json(), app); });
  EXPECT_EQ(answer, "null");
  ASSERT_EQ(app->main_view.scripts().size(), 1u);
  EXPECT_TRUE(app->main_view.scripts()[0].starts_with("window.config = {\"APP_SOCKET_URL\":"));

  auto windowless = std::make_shared<testing::TestApp>(false);
  windowless->loop.run_and_wait(
      [&] { answer = call(dispatcher, "load_env_config", json(), windowless); });
  EXPECT_EQ(answer, "error: no main window");
}

TEST(CommandInputsTest, OptionalArgumentsAndTypeFaults) {
  const std::string prefix = "invalid args `";
  const struct {
    json arguments;
    std::string taken;
  } cases[] = {
      {json::object(), "prevImage=absent disableGpu=absent env=absent"},
      {json{{"prevImage", nullptr}, {"disableGpu", nullptr}, {"env", nullptr}},
       "prevImage=absent disableGpu=absent env=absent"},
      {json{{"prevImage", "a:1"}, {"disableGpu", true}, {"env", {"A=1", "B="}}},
       "prevImage=a:1 disableGpu=true env=A=1,B=,"},
      {json{{"disableGpu", "yes"}},
       prefix + "disableGpu` for command `c`: invalid type: string \"yes\", expected a boolean"},
      {json{{"prevImage", 1.5}},
       prefix +
           "prevImage` for command `c`: invalid type: floating point `1.5`, expected a string"},
      {json{{"prevImage", 2.0}},
       prefix +
           "prevImage` for command `c`: invalid type: floating point `2.0`, expected a string"},
      {json{{"prevImage", false}},
       prefix + "prevImage` for command `c`: invalid type: boolean `false`, expected a string"},
      {json{{"prevImage", json::object()}},
       prefix + "prevImage` for command `c`: invalid type: map, expected a string"},
      {json{{"env", "A=1"}},
       prefix + "env` for command `c`: invalid type: string \"A=1\", expected a sequence"},
      {json{{"env", {"A=1", 7}}},
       prefix + "env` for command `c`: invalid type: integer `7`, expected a string"},
      {json{{"disableGpu", {true}}},
       prefix + "disableGpu` for command `c`: invalid type: sequence, expected a boolean"},
  };
  for (const auto& c : cases) {
    CommandInputs in(Request{"c", c.arguments, nullptr, Responder([](Result<std::string>) {})},
                     std::make_shared<ManagedState>());
    std::string taken;
    auto prev = in.optional_text("prevImage");
    auto gpu = prev ? in.optional_bool("disableGpu") : fail(prev.error());
    auto env = gpu ? in.optional_text_list("env") : fail(gpu.error());
    if (!env) {
      taken = env.error();
    } else {
      taken = "prevImage=" + prev->value_or("absent") +
              " disableGpu=" + (gpu->has_value() ? (**gpu ? "true" : "false") : "absent") + " env=";
      if (!env->has_value()) taken += "absent";
      for (const auto& e : env->value_or(std::vector<std::string>{})) taken += e + ",";
    }
    EXPECT_EQ(taken, c.taken) << c.arguments.dump();
  }
}

// Async commands used to test the runtime: "sleep" answers after the given milliseconds,
// "throw" fails inside its body, "record" answers a record and a byte sequence.
CommandTable test_commands() {
  CommandTable table;
  table.add("sleep",
            AsyncCommand([](CommandInputs& in) -> boost::asio::awaitable<Result<AnswerValue>> {
              auto ms = in.required_text("ms");
              if (!ms) co_return std::move(ms).take_error();
              boost::asio::steady_timer timer(co_await boost::asio::this_coro::executor,
                                              std::chrono::milliseconds(std::stoi(*ms)));
              co_await timer.async_wait(boost::asio::use_awaitable);
              co_return AnswerValue(*ms);
            }));
  table.add("throw",
            AsyncCommand([](CommandInputs&) -> boost::asio::awaitable<Result<AnswerValue>> {
              throw std::runtime_error("boom");
              co_return AnswerValue();
            }));
  table.add("throw_sync", SyncCommand([](CommandInputs&) -> Result<AnswerValue> {
              throw std::runtime_error("bang");
            }));
  table.add("record",
            AsyncCommand([](CommandInputs&) -> boost::asio::awaitable<Result<AnswerValue>> {
              AnswerValue record;
              record["zeta"] = 1.5;
              record["alpha"] = AnswerValue::array({0, 255});
              record["text"] = "caf\xC3\xA9";
              co_return record;
            }));
  return table;
}

TEST_F(DispatcherTest, RuntimeIsCreatedByTheFirstAsyncCommandAndAnswersArriveAsTasksEnd) {
  Dispatcher dispatcher(test_commands(), state, runtime);
  EXPECT_EQ(call(dispatcher, "throw_sync", json()), "error: Command throw_sync failed: bang");
  EXPECT_FALSE(runtime.started());

  Call slow, fast;
  auto slow_request = slow.request("sleep", json{{"ms", "300"}});
  auto fast_request = fast.request("sleep", json{{"ms", "1"}});
  ASSERT_TRUE(dispatcher.dispatch_command(slow_request));
  EXPECT_TRUE(runtime.started());
  ASSERT_TRUE(dispatcher.dispatch_command(fast_request));
  EXPECT_EQ(fast.answered.wait_for(std::chrono::seconds(5)), std::future_status::ready);
  EXPECT_NE(slow.answered.wait_for(std::chrono::milliseconds(0)), std::future_status::ready);
  EXPECT_EQ(answer_text(slow.get()), "\"300\"");
}

TEST_F(DispatcherTest, AsyncAnswersAreCompactAndFailuresNeverGoUnanswered) {
  Dispatcher dispatcher(test_commands(), state, runtime);
  EXPECT_EQ(call(dispatcher, "record", json()),
            "{\"zeta\":1.5,\"alpha\":[0,255],\"text\":\"caf\xC3\xA9\"}");
  EXPECT_EQ(call(dispatcher, "throw", json()), "error: Command throw failed: boom");
  EXPECT_EQ(call(dispatcher, "sleep", json::object()),
            "error: invalid args `ms` for command `sleep`: command sleep missing required key ms");
}

TEST(ResponderTest, SettlesOnceAndAnswersWhenDroppedUnsettled) {
  std::vector<std::string> answers;
  {
    Responder responder([&](Result<std::string> r) { answers.push_back(answer_text(r)); });
    responder.resolve(AnswerValue(true));
    responder.reject("late");
  }
  {
    Responder dropped([&](Result<std::string> r) { answers.push_back(answer_text(r)); });
  }
  EXPECT_EQ(answers,
            (std::vector<std::string>{"true", "error: the command ended without an answer"}));
}

}  // namespace
}  // namespace kelu
