#include "api/account_client.hpp"

#include <gtest/gtest.h>

#include <boost/asio/co_spawn.hpp>
#include <boost/asio/detached.hpp>
#include <chrono>
#include <future>
#include <nlohmann/json.hpp>

#include "command_runtime.hpp"
#include "config.hpp"
#include "lib.hpp"
#include "security/hmac_sha256.hpp"
#include "security/text_encoding.hpp"
#include "support/loopback_http_server.hpp"

namespace kelu {
namespace {

using namespace std::chrono_literals;
using testing::http_response;
using testing::HttpReply;
using testing::LoopbackHttpServer;

template <typename T>
boost::asio::awaitable<void> fulfil(std::shared_ptr<std::promise<T>> promise,
                                    boost::asio::awaitable<T> task) {
  T value = co_await std::move(task);
  promise->set_value(std::move(value));
}

// Starts `task` on the runtime and returns a future of its result.
template <typename T>
std::future<T> start(CommandRuntime& runtime, boost::asio::awaitable<T> task) {
  auto promise = std::make_shared<std::promise<T>>();
  auto future = promise->get_future();
  boost::asio::co_spawn(runtime.context(), fulfil(promise, std::move(task)), boost::asio::detached);
  return future;
}

std::string login_text(const Result<LoginResponse>& r) {
  return r ? "tokens " + r->accessToken + " " + r->refreshToken : "error: " + r.error();
}

HttpReply reply(int status, std::string_view body, std::string_view type = "application/json") {
  return {http_response(status, type, body)};
}

class AccountClientTest : public ::testing::Test {
 protected:
  void SetUp() override {
    auto loaded = load_settings(KELU_SOURCE_DIR "/settings/localnet.json");
    ASSERT_TRUE(loaded.ok());
    settings = *loaded;
    client = AccountClientSettings::from(settings);
  }

  EnvConfig config_for(const std::string& account_base_url) const {
    auto config = *EnvConfig::create("PRODUCTION", settings.env);
    config.ACCOUNT_BASE_URL = account_base_url;
    return config;
  }

  Result<LoginResponse> login(const std::string& base_url, std::string json_data) {
    const EnvConfig config = config_for(base_url);
    return start(runtime, account_login_request(client, config, std::move(json_data))).get();
  }

  Result<void> logout(const std::string& base_url) {
    const EnvConfig config = config_for(base_url);
    return start(runtime, account_logout_request(client, config)).get();
  }

  Settings settings;
  AccountClientSettings client;
  CommandRuntime runtime;
};

// The request bytes a login must produce, the signature computed here from its definition.
std::string expected_login_request(const std::string& origin, const Settings& settings,
                                   const std::string& body) {
  const auto mac = hmac_sha256(*settings.signing_keys.account_production, body);
  return "POST /v2/api/account/login HTTP/1.1\r\n"
         "Host: " +
         origin.substr(origin.find("//") + 2) +
         "\r\n"
         "Accept: */*\r\n"
         "Signal: " +
         to_base64(mac) +
         "\r\n"
         "servicename: Service PLIMSO-FLUTTER-APP-PRO-VDHS\r\n"
         "appPlatform: windows\r\n"
         "appVersion: 1.0.0\r\n"
         "appBuildNumber: 1\r\n"
         "Content-Type: application/json\r\n"
         "appVersionNumber: 1.0.0\r\n"
         "kelu-ai-network: " +
         settings.client_identifier +
         "\r\n"
         "Content-Length: " +
         std::to_string(body.size()) +
         "\r\n"
         "\r\n" +
         body;
}

TEST_F(AccountClientTest, LoginSendsTheSignedBodyUnchangedWithTheHeadersInOrder) {
  LoopbackHttpServer server([](const std::string&) {
    return reply(200, R"({"status":200,"data":{"accessToken":"a","refreshToken":"r"}})");
  });
  // Not JSON, not ASCII: sent and signed as it is.
  const std::string body = "{\"email\":\"\xC3\xA9@x.y\",\"password\":\"secret\" not json";
  EXPECT_EQ(login_text(login(server.origin(), body)), "tokens a r");
  EXPECT_EQ(login_text(login(server.origin(), body)), "tokens a r");
  const auto requests = server.requests();
  ASSERT_EQ(requests.size(), 2u);
  EXPECT_EQ(requests[0], expected_login_request(server.origin(), settings, body));
  EXPECT_EQ(requests[1], requests[0]);  // nothing of the client's own varies between calls
  EXPECT_EQ(server.connections(), 2);
}

TEST_F(AccountClientTest, LoginJudgesStatusAndEnvelope) {
  const std::string tokens = R"("data":{"accessToken":"a","refreshToken":"r","x":1})";
  const struct {
    int http_status;
    std::string body;
    std::string content_type;
    std::string answer;
  } cases[] = {
      {200, R"({"status":200,)" + tokens + R"(,"message":"ok","more":[1]})", "application/json",
       "tokens a r"},
      {202, R"({"status":200,)" + tokens + "}", "", "tokens a r"},
      {200, R"({"status":401,"message":"Wrong password",)" + tokens + "}", "application/json",
       "error: Wrong password"},
      {401, R"({"status":200,"message":"Unauthorized",)" + tokens + "}", "application/json",
       "error: Unauthorized"},
      {401, R"({"status":200,)" + tokens + "}", "application/json", "error: Unknown error"},
      {302, R"({"status":200,)" + tokens + "}", "application/json", "error: Unknown error"},
      {200, R"({"status":200})", "application/json", "error: Response is missing data field"},
      {201, R"({"status":200,"data":null,"message":"x"})", "application/json",
       "error: Response is missing data field"},
      {200, R"({"status":500,"message":""})", "application/json", "error: "},
      {200, R"({"status":400,"errors":[{"message":"bad","parameter":"email"}]})",
       "application/json", "error: Unknown error"},
      // A reader fault comes before any judgement, whatever the status.
      {500, R"({"status":500,"message":"boom","data":{}})", "application/json",
       "error: Failed to parse response JSON: missing field `accessToken` at line 1 column 40"},
      {502, "<html><body>Bad gateway</body></html>", "text/html",
       "error: Failed to parse response JSON: expected value at line 1 column 1"},
      {200, "", "application/json",
       "error: Failed to parse response JSON: EOF while parsing a value at line 1 column 1"},
      {200, R"({"status":"200",)" + tokens + "}", "application/json",
       "error: Failed to parse response JSON: invalid type: string, expected u16 at line 1 "
       "column 11"},
      {200, R"({"status":200,)" + tokens + "}\n{}", "application/json",
       "error: Failed to parse response JSON: trailing characters at line 2 column 1"},
      // The body is decoded from the charset that the Content-Type names.
      {200, "{\"status\":403,\"message\":\"Mot de passe erron\xE9\"}",
       "application/json; charset=ISO-8859-1", "error: Mot de passe erron\xC3\xA9"},
  };
  for (const auto& c : cases) {
    LoopbackHttpServer server([&](const std::string&) {
      return HttpReply{http_response(c.http_status, c.content_type, c.body)};
    });
    EXPECT_EQ(login_text(login(server.origin(), "{}")), c.answer) << c.http_status << " " << c.body;
  }
}

TEST_F(AccountClientTest, LogoutSendsOnlyTheClientHeadersAndAcceptsAnyStatus) {
  for (int status : {200, 401, 500}) {
    LoopbackHttpServer server([&](const std::string&) { return reply(status, "{}"); });
    EXPECT_TRUE(logout(server.origin()).ok()) << status;
    ASSERT_EQ(server.requests().size(), 1u);
    EXPECT_EQ(server.requests()[0],
              "GET /v2/api/account/logout HTTP/1.1\r\n"
              "Host: " +
                  server.origin().substr(7) +
                  "\r\n"
                  "Accept: */*\r\n"
                  "servicename: Service PLIMSO-FLUTTER-APP-PRO-VDHS\r\n"
                  "appPlatform: windows\r\n"
                  "appVersion: 1.0.0\r\n"
                  "appBuildNumber: 1\r\n"
                  "\r\n");
  }
}

TEST_F(AccountClientTest, BrokenTransportsFailWithTheStageAndTheUrl) {
  // A response head whose body never comes: the logout is done, the login cannot read it.
  LoopbackHttpServer head_only([](const std::string&) {
    return HttpReply{"HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\n{\"status\":200", true};
  });
  // The connection closes before the announced length.
  LoopbackHttpServer truncated([](const std::string&) {
    return HttpReply{"HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\n{\"status\":200"};
  });
  // Nothing ever answers.
  LoopbackHttpServer silent([](const std::string&) { return HttpReply{"", true}; });
  // A redirect away from https.
  LoopbackHttpServer redirecting([&](const std::string&) {
    return HttpReply{"HTTP/1.1 307 Temporary Redirect\r\nLocation: " + truncated.origin() +
                     "/elsewhere\r\nContent-Length: 0\r\n\r\n"};
  });
  int closed_port = 0;
  {
    LoopbackHttpServer gone([](const std::string&) { return HttpReply{}; });
    closed_port = std::stoi(gone.origin().substr(gone.origin().rfind(':') + 1));
  }
  const std::string refused = "http://127.0.0.1:" + std::to_string(closed_port);
  client.bounds.login_total = 1s;
  client.bounds.logout_total = 1s;

  const auto login_url = [](const std::string& origin) {
    return "for url (" + origin + "/v2/api/account/login): ";
  };
  const auto started = std::chrono::steady_clock::now();
  EXPECT_TRUE(logout(head_only.origin()).ok());
  EXPECT_EQ(login_text(login(truncated.origin(), "{}")),
            "error: Failed to read response: error decoding response body " +
                login_url(truncated.origin()) + "transfer closed with 87 bytes remaining to read");
  EXPECT_TRUE(login_text(login(head_only.origin(), "{}"))
                  .starts_with("error: Failed to read response: error decoding response body " +
                               login_url(head_only.origin()) + "Operation timed out after"));
  EXPECT_TRUE(login_text(login(silent.origin(), "{}"))
                  .starts_with("error: Failed to send request: error sending request " +
                               login_url(silent.origin()) + "Operation timed out after"));
  const auto logout_silent = logout(silent.origin());
  ASSERT_FALSE(logout_silent.ok());
  EXPECT_TRUE(logout_silent.error().starts_with(
      "Failed to send request: error sending request for url (" + silent.origin() +
      "/v2/api/account/logout): Operation timed out after"))
      << logout_silent.error();
  EXPECT_TRUE(login_text(login(refused, "{}"))
                  .starts_with("error: Failed to send request: error sending request " +
                               login_url(refused) + "Failed to connect to 127.0.0.1 port"));
  EXPECT_TRUE(login_text(login(redirecting.origin(), "{}"))
                  .starts_with("error: Failed to send request: error following redirect " +
                               login_url(redirecting.origin())));
  EXPECT_EQ(truncated.requests().size(), 1u);  // the redirect was not followed
  EXPECT_EQ(login_text(login("http://accounts.example", "{}")),
            "error: Failed to send request: builder error for url "
            "(http://accounts.example/v2/api/account/login): not an https address");
  // Three bounds of one second fired; nothing waited for more.
  EXPECT_LT(std::chrono::steady_clock::now() - started, 6s);
}

TEST_F(AccountClientTest, AnAnswerEndsAtItsBoundWhileItArrives) {
  const std::string endless(64 * 1024, ' ');
  const struct {
    HttpReply reply;
    std::size_t at_most_written;
  } cases[] = {
      // Without a length, and without end.
      {{"HTTP/1.1 200 OK\r\nContent-Type: application/json\r\n\r\n{\"status\":200", false, endless},
       (std::size_t{1} << 20) + (std::size_t{16} << 20)},
      // A length above the bound, checked before the body is read.
      {{"HTTP/1.1 200 OK\r\nContent-Length: 1048577\r\n\r\n{\"status\":200", false, endless},
       std::size_t{16} << 20},
  };
  for (const auto& c : cases) {
    LoopbackHttpServer server([&](const std::string&) { return c.reply; });
    EXPECT_EQ(login_text(login(server.origin(), "{}")),
              "error: Failed to read response: error decoding response body for url (" +
                  server.origin() +
                  "/v2/api/account/login): the body is larger than 1048576 bytes");
    // What the server could write beyond the bound is what the sockets' buffers held.
    EXPECT_LT(server.bytes_written(), c.at_most_written);
  }
}

TEST_F(AccountClientTest, TlsTrustsOnlyWhatItIsGiven) {
  testing::TestCertificate certificate;
  LoopbackHttpServer server(
      [](const std::string&) {
        return reply(200, R"({"status":200,"data":{"accessToken":"a","refreshToken":"r"}})");
      },
      &certificate);
  ASSERT_TRUE(server.origin().starts_with("https://"));

  const auto untrusted = login_text(login(server.origin(), "{}"));
  EXPECT_TRUE(
      untrusted.starts_with("error: Failed to send request: error sending request for url (" +
                            server.origin() + "/v2/api/account/login): SSL certificate problem"))
      << untrusted;
  EXPECT_FALSE(logout(server.origin()).ok());
  EXPECT_TRUE(server.requests().empty());

  client.ca_file = certificate.certificate_file();
  EXPECT_EQ(login_text(login(server.origin(), "{}")), "tokens a r");
  EXPECT_TRUE(logout(server.origin()).ok());
  ASSERT_EQ(server.requests().size(), 2u);
  EXPECT_EQ(server.requests()[0], expected_login_request(server.origin(), settings, "{}"));
}

// Sets an environment variable for the life of the object, then restores it.
class ScopedEnvironment {
 public:
  ScopedEnvironment(const char* name, const std::string& value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old;
    setenv(name, value.c_str(), 1);
  }
  ~ScopedEnvironment() {
    if (old_) {
      setenv(name_, old_->c_str(), 1);
    } else {
      unsetenv(name_);
    }
  }

 private:
  const char* name_;
  std::optional<std::string> old_;
};

TEST_F(AccountClientTest, AProxysTunnelAnswerIsNotTheResponse) {
  testing::TestCertificate certificate;
  LoopbackHttpServer server([](const std::string&) { return reply(200, "{}"); }, &certificate);
  // Opens the tunnel, then carries nothing through it.
  LoopbackHttpServer proxy([](const std::string&) {
    return HttpReply{"HTTP/1.1 200 Connection established\r\n\r\n", true};
  });
  const ScopedEnvironment https_proxy("https_proxy", proxy.origin());
  client.ca_file = certificate.certificate_file();
  client.bounds.logout_total = 1s;
  const auto result = logout(server.origin());
  ASSERT_FALSE(result.ok());
  EXPECT_TRUE(result.error().starts_with("Failed to send request: error sending request"))
      << result.error();
  ASSERT_EQ(proxy.requests().size(), 1u);
  EXPECT_TRUE(proxy.requests()[0].starts_with("CONNECT 127.0.0.1:")) << proxy.requests()[0];
  EXPECT_TRUE(server.requests().empty());
}

TEST_F(AccountClientTest, ConcurrentLoginsHaveTheirOwnConnectionsAndAnswers) {
  std::mutex mutex;
  std::condition_variable both_arrived;
  int arrived = 0;
  LoopbackHttpServer server([&](const std::string& request) {
    // Each answer waits until both requests are in: only logins that overlap can pass.
    std::unique_lock lock(mutex);
    ++arrived;
    both_arrived.notify_all();
    if (!both_arrived.wait_for(lock, 5s, [&] { return arrived == 2; })) return reply(500, "");
    const std::string user = request.substr(request.rfind('\n') + 1);
    return reply(200,
                 R"({"status":200,"data":{"accessToken":")" + user + R"(","refreshToken":"r"}})");
  });
  const EnvConfig config = config_for(server.origin());
  auto first = start(runtime, account_login_request(client, config, "one"));
  auto second = start(runtime, account_login_request(client, config, "two"));
  EXPECT_EQ(login_text(first.get()), "tokens one r");
  EXPECT_EQ(login_text(second.get()), "tokens two r");
  EXPECT_EQ(server.connections(), 2);
}

// The commands as the page reaches them through the dispatcher.
class AccountCommandsTest : public AccountClientTest {
 protected:
  std::string call(Dispatcher& dispatcher, std::string command, nlohmann::json arguments) {
    std::promise<Result<std::string>> answer;
    Request request{std::move(command), std::move(arguments), nullptr,
                    Responder([&](Result<std::string> r) { answer.set_value(std::move(r)); })};
    EXPECT_TRUE(dispatcher.dispatch_command(request));
    auto r = answer.get_future().get();
    return r ? *r : "error: " + r.error();
  }
};

TEST_F(AccountCommandsTest, AnswerTheTokensInOrderAndNull) {
  LoopbackHttpServer server([](const std::string& request) {
    if (request.starts_with("GET")) return reply(401, "");
    return reply(200, R"({"data":{"x":0,"refreshToken":"r","accessToken":"a"},"status":200})");
  });
  auto state = std::make_shared<ManagedState>();
  state->manage(std::make_shared<EnvConfig>(config_for(server.origin())));
  Dispatcher dispatcher(application_commands(settings), state, runtime);

  EXPECT_EQ(call(dispatcher, "login_with_account", {{"jsonData", "{\"phone\":\"0123456789\"}"}}),
            R"({"accessToken":"a","refreshToken":"r"})");
  EXPECT_EQ(call(dispatcher, "logout_account", nlohmann::json::object()), "null");
  EXPECT_EQ(call(dispatcher, "login_with_account", {{"jsonData", 1}}),
            "error: invalid args `jsonData` for command `login_with_account`: invalid type: "
            "integer `1`, expected a string");
  EXPECT_EQ(server.requests().size(), 2u);

  // jsonData is taken before the managed record.
  Dispatcher stateless(application_commands(settings), std::make_shared<ManagedState>(), runtime);
  EXPECT_EQ(call(stateless, "login_with_account", nlohmann::json::object()),
            "error: invalid args `jsonData` for command `login_with_account`: command "
            "login_with_account missing required key jsonData");
  EXPECT_TRUE(call(stateless, "logout_account", nlohmann::json::object())
                  .starts_with("error: state not managed for field `envConfig` on command "
                               "`logout_account`"));
}

TEST_F(AccountCommandsTest, ShuttingTheRuntimeDownEndsAWaitingLoginAtOnce) {
  LoopbackHttpServer silent([](const std::string&) { return HttpReply{"", true}; });
  auto state = std::make_shared<ManagedState>();
  state->manage(std::make_shared<EnvConfig>(config_for(silent.origin())));
  auto own_runtime = std::make_unique<CommandRuntime>();
  std::promise<Result<std::string>> answer;
  {
    Dispatcher dispatcher(application_commands(settings), state, *own_runtime);
    Request request{"login_with_account", nlohmann::json{{"jsonData", "{}"}}, nullptr,
                    Responder([&](Result<std::string> r) { answer.set_value(std::move(r)); })};
    ASSERT_TRUE(dispatcher.dispatch_command(request));
    ASSERT_TRUE(silent.wait_for_requests(1, 5));
  }
  const auto started = std::chrono::steady_clock::now();
  own_runtime.reset();  // the login's 120 s bound is far away
  EXPECT_LT(std::chrono::steady_clock::now() - started, 3s);
  auto answered = answer.get_future();
  ASSERT_EQ(answered.wait_for(0s), std::future_status::ready);
  EXPECT_FALSE(answered.get().ok());
}

}  // namespace
}  // namespace kelu
