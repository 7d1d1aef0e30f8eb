#include <gtest/gtest.h>

#include "docker/docker_command_fixture.hpp"
#include "support/stand_in_engine.hpp"

namespace kelu::docker {
namespace {

using kelu::testing::StandInEngine;

// The pull against a stand-in engine: the exact records the page receives.
class ImagePullTest : public testing::DockerCommandFixture {
 protected:
  void SetUp() override { use_engine(engine.address()); }

  std::vector<std::string> pulling_payloads() {
    constexpr std::string_view hook = "handleDockerPullingLogs && handleDockerPullingLogs(";
    std::vector<std::string> found;
    for (const std::string& script : scripts()) {
      EXPECT_TRUE(script.starts_with(hook)) << script;
      found.push_back(script.substr(hook.size(), script.size() - hook.size() - 1));
    }
    return found;
  }

  StandInEngine engine;
};

TEST_F(ImagePullTest, AnErrorItemEndsThePullAfterTheRecordsBeforeIt) {
  engine.answer_with({StandInEngine::chunked(
      200, {"{\"status\":\"Pulling from org/model\",\"id\":\"2\"}\r\n{\"status\":\"Pulling fs",
            " layer\",\"progressDetail\":{},\"id\":\"a1\"}\r\n",
            "{\"errorDetail\":{\"message\":\"denied\"},\"error\":\"denied\"}\r\n",
            "{\"status\":\"never read\"}\r\n"})});
  EXPECT_EQ(call("docker_pull_image", {{"image", "org/model:2"}, {"prevImage", "org/model:1"}}),
            "error: Error pulling image org/model:2: Docker stream error");
  EXPECT_EQ(pulling_payloads(),
            (std::vector<std::string>{
                R"({"imageName":"org/model:2","id":"2","status":"Pulling from org/model"})",
                R"({"imageName":"org/model:2","id":"a1","status":"Pulling fs layer",)"
                R"("progressDetail":{}})",
                R"("Error pulling image org/model:2: Docker stream error")"}));
  const auto requests = engine.requests();
  ASSERT_EQ(requests.size(), 1u);  // no clean-up after a failed pull
  EXPECT_TRUE(requests[0].starts_with(
      "POST /v1.47/images/create?fromImage=org%2Fmodel%3A2&fromSrc=&repo=&tag=&platform= "
      "HTTP/1.1\r\n"))
      << requests[0];
  EXPECT_NE(requests[0].find("\r\nX-Registry-Auth: \r\n"), std::string::npos);
}

TEST_F(ImagePullTest, AFailedImageListAfterThePullSkipsTheCleanUp) {
  engine.answer_with({StandInEngine::chunked(200, {"{\"status\":\"Downloaded\"}\n"}),
                      StandInEngine::reply(500, R"({"message":"list failed"})")});
  EXPECT_EQ(call("docker_pull_image", {{"image", "repo:2.0"}, {"prevImage", "repo:1.0"}}), "null");
  const auto requests = engine.requests();
  ASSERT_EQ(requests.size(), 2u);  // the pull and the list; nothing removed
  EXPECT_TRUE(requests[1].starts_with("GET /v1.47/images/json?")) << requests[1];
}

}  // namespace
}  // namespace kelu::docker
