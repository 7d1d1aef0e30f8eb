#include <gtest/gtest.h>

#include "docker/docker_command_fixture.hpp"
#include "support/engine_proxy.hpp"
#include "support/test_engine.hpp"

namespace kelu::docker {
namespace {

using Fault = kelu::testing::EngineProxy::Fault;

class DockerPingEngineTest : public testing::DockerCommandFixture {
 protected:
  void SetUp() override { use_engine(proxy.address()); }

  kelu::testing::EngineProxy proxy{kelu::testing::real_engine_address()};
};

TEST_F(DockerPingEngineTest, TheEngineAnswersOkThroughTheVersionPrefix) {
  EXPECT_EQ(call("docker_ping"), R"("OK")");
  const auto requests = proxy.requests();
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].method, "GET");
  EXPECT_EQ(requests[0].target, "/v1.47/_ping");
  EXPECT_EQ(requests[0].forwarded_target, "/v" + proxy.engine_version() + "/_ping");
  EXPECT_TRUE(scripts().empty());  // the ping writes no page log line
}

TEST_F(DockerPingEngineTest, FailuresRejectWithDockerIsNotRunning) {
  proxy.inject({Fault::Kind::answer_500, "/_ping"});
  EXPECT_EQ(call("docker_ping"),
            "error: Docker is not running: Docker responded with status code 500: injected fault");

  use_engine(proxy.address() + ".none");  // no engine listening there
  const std::string stopped = call("docker_ping");
  EXPECT_TRUE(stopped.starts_with("error: Docker is not running: error trying to connect to "))
      << stopped;

  use_engine(proxy.address());  // the engine is used again without any reconnection step
  EXPECT_EQ(call("docker_ping"),
            "error: Docker is not running: Docker responded with status "
            "code 500: injected fault");
}

TEST_F(DockerPingEngineTest, AHeadLaterThanTheTimeoutIsATimeout) {
  use_engine(proxy.address(), std::chrono::milliseconds(300));
  proxy.inject({Fault::Kind::delay_head, "/_ping", std::chrono::milliseconds(2000)});
  EXPECT_EQ(call("docker_ping"), "error: Docker is not running: Timeout error");
}

TEST_F(DockerPingEngineTest, TheRealEngineRefusesTheUnrewrittenPrefix) {
  // Without the proxy the engine (API 1.41 at most here) answers 400 with its own message,
  // which reaches the page verbatim.
  use_engine(kelu::testing::real_engine_address());
  const std::string answer = call("docker_ping");
  if (proxy.engine_version() == "1.47") GTEST_SKIP() << "the engine serves 1.47 itself";
  EXPECT_TRUE(
      answer.starts_with("error: Docker is not running: Docker responded with status "
                         "code 400: client version 1.47 is too new"))
      << answer;
}

TEST_F(DockerPingEngineTest, DesktopCommandsSeeTheRunningEngineAndItsInstallation) {
  char pattern[] = "/tmp/kelu-home-XXXXXX";
  const std::string home = mkdtemp(pattern);
  setenv("HOME", home.c_str(), 1);  // this test's process only
  EXPECT_EQ(call("docker_config_and_start"), "null");
  const auto lines = scripts();
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[1],
            R"(handleDockerLogs && handleDockerLogs("[Docker] Docker is running: true"))");
  // The engine the tests run on is a Docker Engine installation.
  EXPECT_EQ(call("docker_is_docker_desktop_installed"), "true");
  rmdir(home.c_str());
}

}  // namespace
}  // namespace kelu::docker
