#include "docker/engine/engine_client.hpp"

#include <gtest/gtest.h>

#include <boost/asio/io_context.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/this_coro.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <thread>

#include "docker/docker_manager.hpp"
#include "support/run_awaitable.hpp"
#include "support/stand_in_engine.hpp"

namespace kelu::docker {
namespace {

namespace asio = boost::asio;
using testing::StandInEngine;
using namespace std::chrono_literals;

// A client of the stand-in engine with a short head timeout, driven by two worker threads.
class EngineClientTest : public ::testing::Test {
 protected:
  EngineClientTest() {
    for (int i = 0; i < 2; ++i) workers.emplace_back([this] { context.run(); });
  }
  ~EngineClientTest() override {
    guard.reset();
    context.stop();
    for (auto& worker : workers) worker.join();
  }

  EngineClient client(std::chrono::milliseconds head_timeout = 2000ms) {
    EngineClientSettings settings;
    settings.address = engine.address();
    settings.head_timeout = head_timeout;
    return EngineClient(settings);
  }

  template <typename T>
  T run(asio::awaitable<T> task) {
    return testing::run_awaitable(context, std::move(task));
  }

  // The text of a send's answer: the body, or "error: " and the error text.
  std::string send_text(EngineRequest request, std::chrono::milliseconds head_timeout = 2000ms) {
    const EngineClient c = client(head_timeout);
    auto answer = run(c.send(std::move(request)));
    return answer ? *answer : "error: " + answer.error();
  }

  StandInEngine engine;
  asio::io_context context;
  asio::executor_work_guard<asio::io_context::executor_type> guard{context.get_executor()};
  std::vector<std::thread> workers;
};

TEST_F(EngineClientTest, RequestBytesCarryPrefixHostTypeLengthAndTheEncodedQuery) {
  engine.answer_with({StandInEngine::reply(200, "[]")});
  EngineRequest request = engine_request("GET", "/images/json",
                                         {{"all", "true"},
                                          {"filters", filters_json({{"dangling", {"false"}}})},
                                          {"digests", "false"}});
  EXPECT_EQ(send_text(request), "[]");

  EngineRequest create = engine_request("POST", "/images/create",
                                        {{"fromImage", "127.0.0.1:5000/org/model:2"}, {"tag", ""}});
  create.headers.emplace_back("X-Registry-Auth", "");
  EXPECT_EQ(send_text(create), "[]");

  EngineRequest with_body = engine_request("POST", "/containers/create", {{"name", "a b&c"}});
  with_body.body = R"({"Image":"x"})";
  EXPECT_EQ(send_text(with_body), "[]");

  const auto requests = engine.requests();
  ASSERT_EQ(requests.size(), 3u);
  EXPECT_EQ(requests[0],
            "GET /v1.47/images/json?all=true&filters=%7B%22dangling%22%3A%5B%22false%22%5D%7D"
            "&digests=false HTTP/1.1\r\nHost: localhost\r\nContent-Type: application/json\r\n"
            "Content-Length: 0\r\n\r\n");
  EXPECT_EQ(requests[1],
            "POST /v1.47/images/create?fromImage=127.0.0.1%3A5000%2Forg%2Fmodel%3A2&tag= "
            "HTTP/1.1\r\nHost: localhost\r\nContent-Type: application/json\r\n"
            "Content-Length: 0\r\nX-Registry-Auth: \r\n\r\n");
  EXPECT_EQ(requests[2],
            "POST /v1.47/containers/create?name=a+b%26c HTTP/1.1\r\nHost: localhost\r\n"
            "Content-Type: application/json\r\nContent-Length: 13\r\n\r\n{\"Image\":\"x\"}");
}

TEST_F(EngineClientTest, StatusesAndErrorBodiesGiveTheEngineErrorTexts) {
  const struct {
    StandInEngine::Answer answer;
    std::string expected;
  } cases[] = {
      {StandInEngine::reply(200, "OK", "text/plain"), "OK"},
      {StandInEngine::reply(204, ""), ""},
      {StandInEngine::reply(304, ""), ""},
      {StandInEngine::reply(500, R"({"message":"engine broke"})"),
       "error: Docker responded with status code 500: engine broke"},
      {StandInEngine::reply(404, "page not found", "text/plain"),
       "error: Docker responded with status code 404: page not found"},
      {StandInEngine::reply(409, ""), "error: Docker responded with status code 409: "},
      {StandInEngine::reply(400, R"({"message":7})"),
       R"(error: Docker responded with status code 400: {"message":7})"},
      {StandInEngine::reply(301, "", ""), "error: Docker responded with status code 301: "},
      {StandInEngine::chunked(500, {R"({"mess)", R"(age":"in pieces"})"}),
       "error: Docker responded with status code 500: in pieces"},
  };
  for (const auto& c : cases) {
    engine.answer_with({c.answer});
    EXPECT_EQ(send_text(engine_request("GET", "/x")), c.expected) << c.answer.pieces[0];
  }

  // An error body that breaks off inside a JSON value is an undecodable answer.
  engine.answer_with({StandInEngine::reply(500, R"({"message":"cut)")});
  const std::string cut = send_text(engine_request("GET", "/x"));
  EXPECT_TRUE(cut.starts_with("error: [json.exception.parse_error.101]")) << cut;
}

TEST_F(EngineClientTest, JsonAnswersDecodeOrNameTheReadersError) {
  const EngineClient c = client();
  engine.answer_with({StandInEngine::reply(200, R"({"Id":"a","Labels":null})")});
  auto decoded = run(c.send_json(engine_request("GET", "/x")));
  ASSERT_TRUE(decoded.ok()) << decoded.error();
  EXPECT_EQ((*decoded)["Id"], "a");

  engine.answer_with({StandInEngine::reply(200, "not json")});
  decoded = run(c.send_json(engine_request("GET", "/x")));
  ASSERT_FALSE(decoded.ok());
  EXPECT_TRUE(
      decoded.error().starts_with("Failed to deserialize JSON: [json.exception.parse_error"))
      << decoded.error();

  engine.answer_with({StandInEngine::reply(200, R"([{"Id":)")});
  decoded = run(c.send_json(engine_request("GET", "/x")));
  ASSERT_FALSE(decoded.ok());
  EXPECT_TRUE(decoded.error().starts_with("[json.exception.parse_error.101]")) << decoded.error();
}

TEST_F(EngineClientTest, BodiesByLengthChunksOrCloseAndLinesAcrossChunks) {
  const EngineClient c = client();
  // Records straddle chunk boundaries; the last line has no line feed.
  engine.answer_with({StandInEngine::chunked(200, {"{\"a\":1}\n{\"b\"", ":2}\n", "{\"c\":3}"})});
  auto stream = run(c.open(engine_request("POST", "/images/create")));
  ASSERT_TRUE(stream.ok()) << stream.error();
  std::vector<std::string> lines;
  while (true) {
    auto line = run((*stream)->read_line());
    ASSERT_TRUE(line.ok()) << line.error();
    if (!*line) break;
    lines.push_back(**line);
  }
  EXPECT_EQ(lines, (std::vector<std::string>{"{\"a\":1}", "{\"b\":2}", "{\"c\":3}"}));

  // Without length or chunks the body runs until the engine closes.
  engine.answer_with({StandInEngine::Answer{{"HTTP/1.1 200 OK\r\n\r\nuntil", " close"}, 20ms}});
  EXPECT_EQ(send_text(engine_request("GET", "/x")), "until close");
}

TEST_F(EngineClientTest, AfterUpgradeTheBytesReadWithTheHeadBelongToTheStream) {
  engine.answer_with({StandInEngine::Answer{
      {"HTTP/1.1 101 UPGRADED\r\nContent-Type: application/vnd.docker.raw-stream\r\n"
       "Connection: Upgrade\r\nUpgrade: tcp\r\n\r\nfirst",
       "second"},
      20ms}});
  const EngineClient c = client();
  auto stream = run(c.open(engine_request("POST", "/containers/x/attach")));
  ASSERT_TRUE(stream.ok()) << stream.error();
  EXPECT_EQ((*stream)->status(), 101u);
  auto all = run((*stream)->read_all());
  ASSERT_TRUE(all.ok()) << all.error();
  EXPECT_EQ(*all, "firstsecond");
}

TEST_F(EngineClientTest, TheHeadTimeoutCoversTheHeadButNotTheBody) {
  engine.answer_with({StandInEngine::Answer{{}, 0ms, true}});  // never answers
  const auto started = std::chrono::steady_clock::now();
  EXPECT_EQ(send_text(engine_request("GET", "/_ping"), 200ms), "error: Timeout error");
  EXPECT_LT(std::chrono::steady_clock::now() - started, 2s);

  // A body that takes longer than the head timeout after a prompt head is read whole.
  engine.answer_with({StandInEngine::chunked(200, {"a", "b", "c"}, 150ms)});
  EXPECT_EQ(send_text(engine_request("GET", "/x"), 200ms), "abc");
}

TEST_F(EngineClientTest, ABrokenAnswerIsATransportFailure) {
  engine.answer_with({StandInEngine::Answer{
      {"HTTP/1.1 200 OK\r\nContent-Length: 10\r\n\r\nabc"}}});  // closes after 3 of 10 bytes
  const std::string text = send_text(engine_request("GET", "/x"));
  EXPECT_TRUE(text.starts_with("error: ")) << text;
  EXPECT_NE(text.find("in the middle of the answer"), std::string::npos) << text;
}

TEST_F(EngineClientTest, PingAnswersTheTextOrSaysDockerIsNotRunning) {
  EngineClientSettings settings;
  settings.address = engine.address();
  auto manager = DockerManager::create(settings);
  ASSERT_TRUE(manager.ok());

  engine.answer_with({StandInEngine::reply(200, "OK\xff", "text/plain")});
  auto pinged = run(manager->ping());
  ASSERT_TRUE(pinged.ok()) << pinged.error();
  EXPECT_EQ(*pinged, "OK\xEF\xBF\xBD");

  engine.answer_with({StandInEngine::reply(500, R"({"message":"starting"})")});
  pinged = run(manager->ping());
  ASSERT_FALSE(pinged.ok());
  EXPECT_EQ(pinged.error(),
            "Docker is not running: Docker responded with status code 500: starting");

  settings.address = engine.address() + ".missing";
  auto nowhere = DockerManager::create(settings);
  pinged = run(nowhere->ping());
  ASSERT_FALSE(pinged.ok());
  EXPECT_TRUE(pinged.error().starts_with("Docker is not running: error trying to connect to "))
      << pinged.error();
}

TEST_F(EngineClientTest, ConcurrentRequestsEachGetTheirOwnAnswer) {
  // The first answer comes late; the second request is answered meanwhile.
  engine.answer_with(
      {StandInEngine::Answer{{"HTTP/1.1 200 OK\r\nContent-Length: 5\r\n\r\n", "first"}, 300ms},
       StandInEngine::reply(200, "second")});
  const EngineClient c = client();
  std::promise<std::string> first;
  asio::co_spawn(
      context,
      [&]() -> asio::awaitable<void> {
        auto body = co_await c.send(engine_request("GET", "/one"));
        first.set_value(body ? *body : body.error());
      },
      asio::detached);
  while (engine.requests().empty()) std::this_thread::sleep_for(1ms);
  EXPECT_EQ(send_text(engine_request("GET", "/two")), "second");
  EXPECT_EQ(first.get_future().get(), "first");
}

}  // namespace
}  // namespace kelu::docker
