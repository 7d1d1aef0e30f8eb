// The result file download against the stand-in engine: the request, the bytes under the
// answer's one-time name, the size bound and the failure texts.
#include <gtest/gtest.h>

#include "docker/containers/container_download.hpp"
#include "docker/docker_command_fixture.hpp"
#include "docker/tar_archive_builder.hpp"
#include "support/stand_in_engine.hpp"

namespace kelu::docker {
namespace {

using kelu::testing::StandInEngine;
using namespace testing;
using namespace std::chrono_literals;

class ContainerDownloadTest : public DockerCommandFixture {
 protected:
  void SetUp() override { use_engine(engine.address()); }

  std::string download(nlohmann::json arguments = {{"container", "zorvane-1"},
                                                   {"path", "/tmp/result file.bin"}}) {
    return DockerCommandFixture::download(std::move(arguments));
  }
  std::string answer() {
    return call("docker_download_from_container",
                {{"container", "zorvane-1"}, {"path", "/tmp/result file.bin"}});
  }

  StandInEngine engine;
};

TEST_F(ContainerDownloadTest, TheFirstMembersBytesAreReadOnceUnderTheAnswersName) {
  const std::string data{'\0', '\x09', '\x0a', '\x63', '\x64', '\xff'};
  const std::string archive =
      tar_member("result file.bin", data) + tar_member("next", "x") + tar_end();
  // In pieces that cut headers and data.
  engine.answer_with({StandInEngine::chunked(
      200, {archive.substr(0, 100), archive.substr(100, 450), archive.substr(550)}, 10ms)});
  const auto offered = nlohmann::json::parse(answer());
  EXPECT_EQ(offered.at("size"), 6);
  const std::string name = offered.at("stream");
  EXPECT_EQ(name.size(), 32u) << name;
  auto stream = offers->claim(name);
  ASSERT_TRUE(stream);
  EXPECT_FALSE(offers->claim(name));  // once
  std::uint8_t buffer[16];
  auto read = stream->bytes->read(buffer, sizeof buffer);
  ASSERT_TRUE(read.ok());
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(buffer), *read), data);
  const auto requests = engine.requests();
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0],
            "GET /v1.47/containers/zorvane-1/archive?path=%2Ftmp%2Fresult+file.bin HTTP/1.1\r\n"
            "Host: localhost\r\nContent-Type: application/json\r\nContent-Length: 0\r\n\r\n");

  engine.answer_with({StandInEngine::chunked(200, {tar_member("empty", "") + tar_end()})});
  EXPECT_EQ(download(), "");
  // A file whose archive ends early gives the bytes present.
  engine.answer_with({StandInEngine::chunked(200, {tar_header("cut", 4000) + "abc"})});
  EXPECT_EQ(download(), "abc");
  EXPECT_TRUE(scripts().empty());  // a download logs nothing
}

// Up to 1 GiB, a file streams; a larger one fails at its header, before any data is read.
TEST_F(ContainerDownloadTest, FilesAboveOneGibFailAtTheirHeader) {
  engine.answer_with({StandInEngine::chunked(200, {tar_header("big", kMostFileBytes + 1)})});
  EXPECT_EQ(answer(), "error: " + std::string(kFileTooLargeText));
  engine.answer_with({StandInEngine::chunked(200, {tar_header("big", kMostFileBytes) + "xyz"})});
  EXPECT_EQ(nlohmann::json::parse(answer()).at("size"), kMostFileBytes);
}

// A download whose page never reads it, or stops reading, ends: the engine's connection is let
// go and the next download runs.
TEST_F(ContainerDownloadTest, AnUnreadDownloadEndsWhenItsStreamIsClosed) {
  const std::string big = tar_member("f", std::string(16 * 1024 * 1024, 'x')) + tar_end();
  engine.answer_with({StandInEngine::chunked(200, {big}),
                      StandInEngine::chunked(200, {tar_member("f", "ok") + tar_end()})});
  const auto offered = nlohmann::json::parse(answer());
  offers->withdraw(offered.at("stream").get<std::string>());
  EXPECT_EQ(download(), "ok");
}

TEST_F(ContainerDownloadTest, FailuresAnswerTheirTexts) {
  const std::string archive = tar_member("f", std::string(5000, 'x')) + tar_end();
  const struct {
    StandInEngine::Answer answer;
    std::string expected;
  } cases[] = {
      {StandInEngine::reply(404, R"({"message":"Could not find the file /x in container z"})"),
       "error: Docker error: Docker responded with status code 404: Could not find the file /x "
       "in container z"},
      {StandInEngine::reply(200, "", "application/x-tar"), "error: Empty TAR file."},
      {StandInEngine::Answer{
           {"HTTP/1.1 200 OK\r\nContent-Length: 6144\r\n\r\n" + archive.substr(0, 1500)}},
       "error: Docker error: the engine closed the connection in the middle of the answer"},
  };
  for (const auto& c : cases) {
    engine.answer_with({c.answer});
    EXPECT_EQ(download(), c.expected);
  }

  StandInEngine untouched;
  use_engine(untouched.address());
  EXPECT_EQ(download({{"container", "zorvane-1/../../images/x"}, {"path", "/x"}}),
            "error: Docker error: invalid container name");
  EXPECT_TRUE(untouched.requests().empty());
  EXPECT_TRUE(scripts().empty());
}

}  // namespace
}  // namespace kelu::docker
