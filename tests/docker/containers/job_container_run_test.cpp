// The job container run and its monitoring against the stand-in engine: exact requests, the
// page log of each ending, and the limits scaled down.
#include <gtest/gtest.h>

#include "docker/docker_command_fixture.hpp"
#include "docker/page_log_lines.hpp"
#include "platform/nvidia_gpu_flag.hpp"
#include "support/stand_in_engine.hpp"

namespace kelu::docker {
namespace {

using kelu::testing::StandInEngine;
using namespace std::chrono_literals;
using Lines = std::vector<std::string>;

constexpr char kId[] = "4f2a9c";

std::string frame(std::string_view payload, std::uint8_t stream = 1) {
  std::string bytes{static_cast<char>(stream), 0, 0, 0};
  const auto size = static_cast<std::uint32_t>(payload.size());
  for (int shift = 24; shift >= 0; shift -= 8) bytes += static_cast<char>((size >> shift) & 0xFF);
  bytes += payload;
  return bytes;
}

// The attach answer: the switch to the raw stream, then the frames with `pause` between them;
// with `hold_open` the stream then stays open and silent.
StandInEngine::Answer attached(std::vector<std::string> frames, bool hold_open = true,
                               std::chrono::milliseconds pause = 0ms) {
  StandInEngine::Answer answer;
  answer.pieces.push_back(
      "HTTP/1.1 101 UPGRADED\r\nContent-Type: application/vnd.docker.raw-stream\r\n"
      "Connection: Upgrade\r\nUpgrade: tcp\r\n\r\n");
  for (auto& f : frames) answer.pieces.push_back(std::move(f));
  answer.pause = pause;
  answer.hold_open = hold_open;
  return answer;
}

// The engine's log of the container: the frames as one body.
StandInEngine::Answer container_log(const std::vector<std::string>& frames) {
  std::string body;
  for (const std::string& f : frames) body += f;
  return StandInEngine::reply(200, body, "application/vnd.docker.multiplexed-stream");
}

const StandInEngine::Answer kExited =
    StandInEngine::reply(200, R"({"State":{"Running":false,"Status":"exited"}})");

// Creation, attach and start answers, then `inspections` (the last one repeats).
std::vector<StandInEngine::Answer> run_answers(
    StandInEngine::Answer attach, std::vector<StandInEngine::Answer> inspections = {
                                      StandInEngine::reply(200, R"({"State":{"Running":true}})")}) {
  std::vector<StandInEngine::Answer> answers{
      StandInEngine::reply(201, std::string(R"({"Id":")") + kId + R"(","Warnings":[]})"),
      std::move(attach), StandInEngine::reply(204, "")};
  for (auto& inspection : inspections) answers.push_back(std::move(inspection));
  return answers;
}

class JobContainerRunTest : public testing::DockerCommandFixture {
 protected:
  void SetUp() override {
    reset_is_nvidia_gpu_for_testing();
    monitor_limits = MonitorLimits{100ms, 300ms, 2s};
    use_engine(engine.address());
  }
  void TearDown() override { reset_is_nvidia_gpu_for_testing(); }

  std::string run(nlohmann::json arguments = {{"image", "kelu-test/jobs:1"},
                                              {"name", "zorvane-1"}}) {
    return call("docker_run_container", std::move(arguments), 20s);
  }
  Lines log() { return testing::page_log_lines(scripts(), "{d}"); }

  StandInEngine engine;
};

TEST_F(JobContainerRunTest, CreateAttachAndStartRequestsAreExact) {
  set_is_nvidia_gpu_once(true);
  engine.answer_with(run_answers(attached({frame("{\"status\":\"success\",\"output\":\"x\"}\n")})));
  EXPECT_EQ(run({{"image", "127.0.0.1:5000/kelu-test/jobs:1"},
                 {"name", "zorvane-1"},
                 {"env", {"JOB_SCRIPT=result", "A=b c"}}}),
            R"("{\"status\":\"success\",\"output\":\"x\"}")");
  const auto requests = engine.requests();
  ASSERT_GE(requests.size(), 3u);
  const std::string body =
      R"({"Env":["JOB_SCRIPT=result","A=b c"],"Image":"127.0.0.1:5000/kelu-test/jobs:1",)"
      R"("HostConfig":{"DeviceRequests":[{"Driver":"nvidia","DeviceIDs":["0"],)"
      R"("Capabilities":[["gpu"]]}]}})";
  EXPECT_EQ(requests[0],
            "POST /v1.47/containers/create?name=zorvane-1&platform=linux%2Famd64 HTTP/1.1\r\n"
            "Host: localhost\r\nContent-Type: application/json\r\nContent-Length: " +
                std::to_string(body.size()) + "\r\n\r\n" + body);
  // The attach comes before the start: nothing the container writes can fall between them.
  EXPECT_EQ(requests[1],
            "POST /v1.47/containers/4f2a9c/attach?stdin=false&stdout=true&stderr=true"
            "&stream=true&logs=true&detachKeys=ctrl-c HTTP/1.1\r\nHost: localhost\r\n"
            "Content-Type: application/json\r\nContent-Length: 0\r\nConnection: Upgrade\r\n"
            "Upgrade: tcp\r\n\r\n");
  EXPECT_EQ(requests[2],
            "POST /v1.47/containers/4f2a9c/start HTTP/1.1\r\nHost: localhost\r\n"
            "Content-Type: application/json\r\nContent-Length: 0\r\n\r\n");
}

TEST_F(JobContainerRunTest, TheBodyAsksForTheGpuOnlyWhenTheFlagSaysSoAndTheJobAllows) {
  const std::string gpu =
      R"(,"HostConfig":{"DeviceRequests":[{"Driver":"nvidia","DeviceIDs":["0"],)"
      R"("Capabilities":[["gpu"]]}]}})";
  const struct {
    std::optional<bool> flag;  // nullopt: the GPU list has not run
    nlohmann::json arguments;
    std::string body;
  } cases[] = {
      {true, {{"disableGpu", true}}, R"({"Image":"i"})"},
      {true, {{"disableGpu", nullptr}}, R"({"Image":"i")" + gpu},
      {true, {}, R"({"Image":"i")" + gpu},
      {false, {}, R"({"Image":"i"})"},
      {std::nullopt, {{"disableGpu", false}}, R"({"Image":"i"})"},
      {std::nullopt, {{"env", nullptr}}, R"({"Image":"i"})"},
      {std::nullopt, {{"env", nlohmann::json::array()}}, R"({"Env":[],"Image":"i"})"},
  };
  for (const auto& c : cases) {
    reset_is_nvidia_gpu_for_testing();
    if (c.flag) set_is_nvidia_gpu_once(*c.flag);
    StandInEngine fresh;
    use_engine(fresh.address());
    fresh.answer_with(run_answers(attached({frame("output status success\n")})));
    nlohmann::json arguments = c.arguments;
    arguments["image"] = "i";
    arguments["name"] = "zorvane-1";
    EXPECT_EQ(run(arguments), R"("output status success")") << arguments;
    const std::string request = fresh.requests().at(0);
    EXPECT_EQ(request.substr(request.find("\r\n\r\n") + 4), c.body) << arguments;
  }
}

TEST_F(JobContainerRunTest, ThePageLogTellsEveryStepUpToTheResultLine) {
  engine.answer_with(run_answers(attached(
      {frame("{\"status\":\"running\",\"progress\":50}\nplain text\n\n{\"status\":\"success\","
             "\"output\":\"done\"}\nnever pushed status success output\n")})));
  EXPECT_EQ(run(), R"("{\"status\":\"success\",\"output\":\"done\"}")");
  EXPECT_EQ(log(),
            (Lines{
                R"({"status": "initializing","message": "Creating container zorvane-1"})",
                R"({"status": "initializing","message": "Starting container zorvane-1"})",
                R"({"status": "initializing","message": "Attaching to container zorvane-1"})",
                "Starting container monitoring task",
                "Loop iteration #1: Time remaining: {d}, Last activity: {d} ago",
                "Reading container log output",
                "Log received after {d} of inactivity",
                "Processing 6 lines from container output",
                R"({"status":"running","progress":50})",
                "plain text",
                R"({"status":"success","output":"done"})",
                "SUCCESS pattern detected in output, returning result",
            }));
}

TEST_F(JobContainerRunTest, ALineWrittenInPiecesIsJoinedPerStreamBeforeItIsExamined) {
  engine.answer_with(
      run_answers(attached({frame("{\"status\":\"suc"), frame("stderr ", 2), frame("cess\",\"out"),
                            frame("line\n", 2), frame("put\":\"\xE2\x82"), frame("\xAC\"}\r\n")},
                           true, 20ms)));
  EXPECT_EQ(run(), R"("{\"status\":\"success\",\"output\":\"€\"}\r")");
  const Lines lines = log();
  EXPECT_NE(std::find(lines.begin(), lines.end(), "stderr line"), lines.end());
  EXPECT_EQ(lines.back(), "SUCCESS pattern detected in output, returning result");
}

TEST_F(JobContainerRunTest, EveryOtherEndingAnswersNoOutputWithItsOwnLastLines) {
  const std::string exit_text = "Exiting monitoring loop. Output JSON empty: true";
  const auto inspected = [](std::string body) { return StandInEngine::reply(200, body); };
  const struct {
    const char* name;
    StandInEngine::Answer attach;
    std::vector<StandInEngine::Answer> inspections;
    Lines last;
  } cases[] = {
      // The log read once more after the stop repeats what the stream carried.
      {"end of the stream",
       attached({frame("no result\n")}, false),
       {kExited, container_log({frame("no result\n")}), kExited},
       {"Reading container log output", "No more log output available from container"}},
      // The unfinished line is examined at the end.
      {"stream cut inside a frame, its container gone",
       attached({frame("partial").substr(0, 10)}, false),
       {StandInEngine::reply(404, R"({"message":"No such container: 4f2a9c"})")},
       {"Error: the container's output stream ended inside a frame",
        "Failed to inspect container: Docker responded with status code 404: No such "
        "container: 4f2a9c",
        "pa"}},
      {"stream cut, its container's log unreadable",
       attached({frame("no result\n")}, false),
       {StandInEngine::reply(200, R"({"State":{"Running":true}})"),
        StandInEngine::reply(
            501, R"({"message":"configured logging driver does not support reading"})")},
       {"Reading on from the container's log",
        "Failed to read the container's log: Docker responded with status code 501: configured "
        "logging driver does not support reading"}},
      {"container exited",
       attached({}),
       {inspected(R"({"State":{"Running":false,"Status":"exited","ExitCode":3}})")},
       {"Periodic container status check triggered",
        "Container state - Running: false, Status: exited, Exit code: 3",
        "Container stopped running with exit code: 3"}},
      {"state without Running",
       attached({}),
       {inspected(R"({"State":{}})")},
       {"Container state - Running: false, Status: dead, Exit code: 0",
        "Container stopped running with exit code: 0"}},
      {"inspection failed",
       attached({}),
       {StandInEngine::reply(404, R"({"message":"No such container: 4f2a9c"})")},
       {"Periodic container status check triggered",
        "Failed to inspect container: Docker responded with status code 404: No such "
        "container: 4f2a9c"}},
      {"inspection undecodable",
       attached({}),
       {inspected(R"({"State":{"Running":"yes"}})")},
       {"Failed to inspect container: Failed to deserialize JSON: invalid type: string "
        "\"yes\", expected a boolean"}},
      {"silent past the inactivity limit",
       attached({}),
       {inspected(R"({"Id":"4f2a9c"})")},
       {"Container state information not available",
        "Checking inactivity: {d} elapsed since last activity",
        "Operation appears stuck - no activity for {d}"}},
  };
  for (const auto& c : cases) {
    StandInEngine fresh;
    use_engine(fresh.address());
    app = std::make_shared<::kelu::testing::TestApp>();
    fresh.answer_with(run_answers(
        c.attach, c.inspections.empty() ? std::vector{inspected(R"({"State":{"Running":true}})")}
                                        : c.inspections));
    EXPECT_EQ(run(), "error: No output found, did Docker run successfully?") << c.name;
    Lines lines = log();
    ASSERT_GE(lines.size(), c.last.size() + 1) << c.name;
    EXPECT_EQ(lines.back(), exit_text) << c.name;
    const Lines last(lines.end() - 1 - c.last.size(), lines.end() - 1);
    EXPECT_EQ(last, c.last) << c.name;
  }
}

TEST_F(JobContainerRunTest, TheDeadlineEndsAContainerThatKeepsWriting) {
  monitor_limits = MonitorLimits{100ms, 300ms, 500ms};
  use_engine(engine.address());
  // Output every 25 ms for 10 s: never quiet for a status tick.
  std::vector<std::string> frames(400, frame("busy\n"));
  engine.answer_with(run_answers(attached(frames, true, 25ms)));
  const auto started = std::chrono::steady_clock::now();
  EXPECT_EQ(run(), "error: No output found, did Docker run successfully?");
  EXPECT_LT(std::chrono::steady_clock::now() - started, 5s);
  const Lines lines = log();
  ASSERT_GE(lines.size(), 2u);
  const std::string notice = lines[lines.size() - 2];
  EXPECT_TRUE(notice == "Monitoring deadline reached while waiting for container output" ||
              notice == "Monitoring deadline passed after handling container output")
      << notice;
}

TEST_F(JobContainerRunTest, OutputDeliveredAfterTheContainerStoppedIsStillRead) {
  // The status tick (400 ms) sees the container stopped before its last line arrives (600 ms).
  monitor_limits = MonitorLimits{400ms, 2s, 5s};
  use_engine(engine.address());
  engine.answer_with(
      run_answers(attached({frame("{\"status\":\"success\",\"output\":\"late\"}\n")}, false, 600ms),
                  {StandInEngine::reply(200, R"({"State":{"Running":false,"Status":"exited"}})")}));
  EXPECT_EQ(run(), R"("{\"status\":\"success\",\"output\":\"late\"}")");
  const Lines lines = log();
  const auto stopped =
      std::find(lines.begin(), lines.end(), "Container stopped running with exit code: 0");
  ASSERT_NE(stopped, lines.end());
  EXPECT_EQ(lines.back(), "SUCCESS pattern detected in output, returning result");
}

TEST_F(JobContainerRunTest, AnUnfinishedResultLineIsStillFoundWhenTheStreamEnds) {
  const std::string tail = frame("{\"status\":\"success\",\"output\":\"tail\"}");
  engine.answer_with(
      run_answers(attached({tail}, false), {kExited, container_log({tail}), kExited}));
  EXPECT_EQ(run(), R"("{\"status\":\"success\",\"output\":\"tail\"}")");
  const Lines lines = log();
  ASSERT_GE(lines.size(), 3u);
  EXPECT_EQ(Lines(lines.end() - 3, lines.end()),
            (Lines{"No more log output available from container",
                   R"({"status":"success","output":"tail"})",
                   "SUCCESS pattern detected in output, returning result"}));
}

TEST_F(JobContainerRunTest, AStreamThatEndsWhileTheContainerRunsIsReadOnFromItsLog) {
  // The stream breaks in the middle of the second frame: the log starts again at the first
  // byte, and only what follows the last byte handled is taken.
  const std::string second = frame("half written\n");
  engine.answer_with(run_answers(
      attached({frame("a line\n"), second.substr(0, 8 + 5)}, false),
      {StandInEngine::reply(200, R"({"State":{"Running":true}})"),
       container_log({frame("a line\nhalf "), frame("written\n", 1), frame("on stderr\n", 2),
                      frame("{\"status\":\"success\",\"output\":\"read on\"}\n")})}));
  EXPECT_EQ(run(), R"("{\"status\":\"success\",\"output\":\"read on\"}")");
  const Lines lines = log();
  const auto from = std::find(lines.begin(), lines.end(), "Reading on from the container's log");
  ASSERT_NE(from, lines.end());
  EXPECT_EQ(std::count(lines.begin(), lines.end(), "a line"), 1);
  Lines relayed;
  for (auto line = from; line != lines.end(); ++line) {
    if (*line == "half written" || *line == "on stderr" || line->starts_with("{\"status\"")) {
      relayed.push_back(*line);
    }
  }
  EXPECT_EQ(relayed,
            (Lines{"half written", "on stderr", R"({"status":"success","output":"read on"})"}));
  const auto requests = engine.requests();
  ASSERT_GE(requests.size(), 5u);
  EXPECT_TRUE(requests[4].starts_with(
      "GET /v1.47/containers/4f2a9c/logs?follow=true&stdout=true&stderr=true HTTP/1.1\r\n"))
      << requests[4];
}

TEST_F(JobContainerRunTest, FailuresOfEachRequestAnswerTheirOwnText) {
  const auto refused = StandInEngine::reply(500, R"({"message":"refused"})");
  const auto created = StandInEngine::reply(201, R"({"Id":"4f2a9c"})");
  const auto attach = attached({});
  const struct {
    std::vector<StandInEngine::Answer> answers;
    std::string answer;
    std::size_t pushes;
  } cases[] = {
      {{refused},
       "error: Failed to create container: Docker responded with status code 500: refused",
       1},
      {{StandInEngine::reply(201, R"({"Warnings":[]})")},
       "error: Failed to create container: Failed to deserialize JSON: missing field `Id`",
       1},
      {{created, refused},
       "error: Failed to attach to container: Docker responded with status code 500: refused",
       3},
      {{created, attach, refused},
       "error: Failed to start container: Docker responded with status code 500: refused",
       3},
  };
  for (const auto& c : cases) {
    StandInEngine fresh;
    use_engine(fresh.address());
    app = std::make_shared<::kelu::testing::TestApp>();
    fresh.answer_with(c.answers);
    EXPECT_EQ(run(), c.answer);
    EXPECT_EQ(log().size(), c.pushes) << c.answer;  // the failure itself is not logged
  }

  // An invalid name sends nothing and logs nothing.
  StandInEngine untouched;
  use_engine(untouched.address());
  app = std::make_shared<::kelu::testing::TestApp>();
  EXPECT_EQ(run({{"image", "i"}, {"name", "zorvane-1/../../x"}}),
            "error: Failed to create container: invalid container name");
  EXPECT_TRUE(untouched.requests().empty());
  EXPECT_TRUE(log().empty());
}

TEST_F(JobContainerRunTest, ArgumentsAreTakenBeforeAnyRequest) {
  EXPECT_EQ(run({{"name", "zorvane-1"}}),
            "error: invalid args `image` for command `docker_run_container`: command "
            "docker_run_container missing required key image");
  EXPECT_EQ(run({{"image", "i"}, {"name", 7}}),
            "error: invalid args `name` for command `docker_run_container`: invalid type: "
            "integer `7`, expected a string");
  EXPECT_EQ(run({{"image", "i"}, {"name", "zorvane-1"}, {"env", {1}}}),
            "error: invalid args `env` for command `docker_run_container`: invalid type: "
            "integer `1`, expected a string");
  EXPECT_EQ(run({{"image", "i"}, {"name", "zorvane-1"}, {"disableGpu", "yes"}}),
            "error: invalid args `disableGpu` for command `docker_run_container`: invalid "
            "type: string \"yes\", expected a boolean");
  EXPECT_TRUE(engine.requests().empty());
  EXPECT_TRUE(log().empty());
}

}  // namespace
}  // namespace kelu::docker
