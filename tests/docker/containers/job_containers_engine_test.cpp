// Job containers against the real engine, through the test proxy: runs of the job image with
// each of its scripts, result file downloads and removals. The tests of this program share
// the engine's job containers, so ctest runs them one at a time (RESOURCE_LOCK).
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <future>
#include <sstream>

#include "docker/docker_command_fixture.hpp"
#include "docker/engine_helper.hpp"
#include "docker/page_log_lines.hpp"
#include "support/engine_proxy.hpp"
#include "support/run_awaitable.hpp"
#include "support/test_engine.hpp"

namespace kelu::docker {
namespace {

using namespace std::chrono_literals;
using Lines = std::vector<std::string>;
using Fault = kelu::testing::EngineProxy::Fault;

constexpr char kImage[] = "kelu-test/jobs:1";
constexpr char kNoOutput[] = "error: No output found, did Docker run successfully?";

// Whether `wanted` appears in `lines` in this order (other lines may stand between).
bool in_order(const Lines& lines, const Lines& wanted) {
  auto at = lines.begin();
  for (const std::string& line : wanted) {
    at = std::find(at, lines.end(), line);
    if (at == lines.end()) return false;
    ++at;
  }
  return true;
}

class JobContainersEngineTest : public testing::DockerCommandFixture {
 protected:
  void SetUp() override {
    // Short enough for the tests, long enough for a loaded machine (writing the result file
    // takes seconds there).
    monitor_limits = MonitorLimits{1s, 20s, 60s};
    use_engine(proxy->address());
  }

  void TearDown() override {
    for (const std::string& name : created) {
      (void)engine_send("DELETE", "/containers/" + name, {{"force", "true"}});
    }
  }

  // A container name of this test: "{prefix}{pid}-{n}".
  std::string container_name(const std::string& prefix = "zorvane-") {
    static int counter = 0;
    std::string name = prefix + std::to_string(::getpid()) + "-" + std::to_string(++counter);
    created.push_back(name);
    return name;
  }

  // Runs the job image (or another tag of it) with JOB_SCRIPT=`script` (and more environment)
  // under `name`.
  std::string run_job(const std::string& name, const std::string& script, Lines env = {},
                      const std::string& image = kImage) {
    env.insert(env.begin(), "JOB_SCRIPT=" + script);
    return call("docker_run_container", {{"image", image}, {"name", name}, {"env", env}}, 60s);
  }

  // A request of the test itself, through the proxy: the body, or "error: " and its text.
  std::string engine_send(const std::string& method, const std::string& path, Query query = {},
                          std::optional<std::string> body = std::nullopt) {
    EngineClientSettings settings;
    settings.address = proxy->address();
    const EngineClient client(settings);
    EngineRequest request = engine_request(method, path, std::move(query));
    request.body = std::move(body);
    auto answer = kelu::testing::run_awaitable(runtime.context(), client.send(request));
    return answer ? *answer : "error: " + answer.error();
  }

  // The container's `State.Running`, or nullopt when the engine does not know the container.
  std::optional<bool> running(const std::string& name) {
    const std::string answer = engine_send("GET", "/containers/" + name + "/json");
    if (answer.starts_with("error: ")) return std::nullopt;
    return nlohmann::json::parse(answer)["State"]["Running"].get<bool>();
  }

  // A container of the user's, not the app's: created and started outside the commands.
  void create_user_container(const std::string& name) {
    ASSERT_FALSE(engine_send("POST", "/containers/create", {{"name", name}},
                             R"({"Env":["JOB_SCRIPT=silent"],"Image":"kelu-test/jobs:1"})")
                     .starts_with("error: "));
    ASSERT_EQ(engine_send("POST", "/containers/" + name + "/start"), "");
  }

  Lines log() { return testing::page_log_lines(scripts()); }

  std::unique_ptr<kelu::testing::EngineProxy> proxy =
      std::make_unique<kelu::testing::EngineProxy>(kelu::testing::real_engine_address());
  std::vector<std::string> created;
};

TEST_F(JobContainersEngineTest, TheAnswerIsExactlyTheContainersResultLine) {
  const std::string name = container_name();
  EXPECT_EQ(run_job(name, "result"), R"("{\"status\":\"success\",\"output\":\"done\"}")");
  const Lines lines = log();
  EXPECT_TRUE(in_order(
      lines,
      {
          R"({"status": "initializing","message": "Creating container )" + name + R"("})",
          R"({"status": "initializing","message": "Starting container )" + name + R"("})",
          R"({"status": "initializing","message": "Attaching to container )" + name + R"("})",
          "Starting container monitoring task",
          R"({"status":"success","output":"done"})",
          "SUCCESS pattern detected in output, returning result",
      }));
  const auto requests = proxy->requests();
  ASSERT_GE(requests.size(), 3u);
  EXPECT_EQ(requests[0].target,
            "/v1.47/containers/create?name=" + name + "&platform=linux%2Famd64");
}

TEST_F(JobContainersEngineTest, EveryOutputLineReachesThePageInOrder) {
  EXPECT_EQ(run_job(container_name(), "progress"),
            R"("{\"status\":\"success\",\"output\":\"after progress\"}")");
  EXPECT_TRUE(in_order(log(), {
                                  R"({"status":"running","progress":10})",
                                  "plain progress text",
                                  R"({"status":"running","message":"halfway"})",
                                  R"({"status":"success","output":"after progress"})",
                              }));

  // On standard error alike.
  EXPECT_EQ(run_job(container_name(), "stderr"),
            R"("{\"status\":\"success\",\"output\":\"done\"}")");
}

TEST_F(JobContainersEngineTest, AResultLineWrittenInPiecesFromTheFirstInstantIsFoundWhole) {
  // Rounds of runs side by side load the engine; not a piece the jobs write from the moment
  // they start may go missing.
  const std::string line = R"({"status":"success","output":")" + std::string(65536, 'x') + R"("})";
  constexpr int kRounds = 4;
  constexpr int kSideBySide = 4;
  for (int round = 0; round < kRounds; ++round) {
    std::vector<std::future<std::string>> runs;
    for (int k = 0; k < kSideBySide; ++k) {
      runs.push_back(std::async(std::launch::async, [this, name = container_name()] {
        return run_job(name, "long-result");
      }));
    }
    for (auto& run : runs) {
      const std::string answer = run.get();
      ASSERT_FALSE(answer.starts_with("error: ")) << answer;
      const auto text = nlohmann::json::parse(answer).get<std::string>();
      EXPECT_EQ(text.size(), line.size()) << "round " << round;
      EXPECT_TRUE(text == line) << "round " << round;
    }
  }
}

TEST_F(JobContainersEngineTest, InvalidUtf8AndNulBytesArriveReplacedAndEscaped) {
  EXPECT_EQ(run_job(container_name(), "binary"),
            R"("{\"status\":\"success\",\"output\":\"binary\"}")");
  EXPECT_TRUE(in_order(log(), {"bad \uFFFD\uFFFD utf8", std::string("nul\0byte", 8)}));
}

TEST_F(JobContainersEngineTest, AContainerThatEndsOrStaysSilentHasNoOutput) {
  EXPECT_EQ(run_job(container_name(), "no-result"), kNoOutput);
  const Lines ended = log();
  EXPECT_TRUE(
      in_order(ended, {"working on it", "Exiting monitoring loop. Output JSON empty: true"}));
  // Its log, read once more after it stopped, repeats nothing.
  EXPECT_EQ(std::count(ended.begin(), ended.end(), "working on it"), 1);

  app = std::make_shared<::kelu::testing::TestApp>();
  monitor_limits = MonitorLimits{200ms, 1s, 30s};
  use_engine(proxy->address());
  const auto started = std::chrono::steady_clock::now();
  EXPECT_EQ(run_job(container_name(), "silent"), kNoOutput);
  EXPECT_LT(std::chrono::steady_clock::now() - started, 10s);
  const Lines lines = log();
  ASSERT_GE(lines.size(), 2u);
  EXPECT_TRUE(lines[lines.size() - 2].starts_with("Operation appears stuck - no activity for "))
      << lines[lines.size() - 2];
}

TEST_F(JobContainersEngineTest, AConnectionCutWhileTheJobRunsIsReadOnFromTheContainersLog) {
  // Cut while the job waits in the middle of its second line.
  proxy->inject({Fault::Kind::close_after, "/attach", 1200ms});
  EXPECT_EQ(run_job(container_name(), "paced"),
            R"("{\"status\":\"success\",\"output\":\"done\"}")");
  const Lines lines = log();
  EXPECT_TRUE(in_order(lines, {"a line", "Reading on from the container's log", "half written",
                               R"({"status":"success","output":"done"})"}));
  // What was handled before the cut does not come again; the line cut in two arrives whole.
  EXPECT_EQ(std::count(lines.begin(), lines.end(), "a line"), 1);
  EXPECT_EQ(std::count(lines.begin(), lines.end(), "half written"), 1);
  const auto requests = proxy->requests();
  EXPECT_TRUE(std::any_of(requests.begin(), requests.end(), [](const auto& request) {
    return request.method == "GET" &&
           request.target.ends_with("/logs?follow=true&stdout=true&stderr=true");
  }));
}

TEST_F(JobContainersEngineTest, AStreamBrokenInsideAFrameIsReadOnWithoutLossOrRepeat) {
  // Cut about 100 kB into 20,000 lines; the job may well have ended by the time it is read on.
  proxy->inject({Fault::Kind::close_mid_stream, "/attach", {}, 100'000});
  EXPECT_EQ(run_job(container_name(), "lines", {"JOB_LINES=20000"}),
            R"("{\"status\":\"success\",\"output\":\"done\"}")");
  Lines numbered;
  for (const std::string& line : log()) {
    if (line.starts_with("line ")) numbered.push_back(line);
  }
  ASSERT_EQ(numbered.size(), 20'000u);
  for (std::size_t k = 0; k < numbered.size(); ++k) {
    ASSERT_EQ(numbered[k], "line " + std::to_string(k + 1));
  }
}

TEST_F(JobContainersEngineTest, AMissingImageFailsTheCreationWithTheEnginesMessage) {
  const std::string name = container_name();
  EXPECT_EQ(call("docker_run_container", {{"image", "kelu-test/absent:1"}, {"name", name}}),
            "error: Failed to create container: Docker responded with status code 404: No such "
            "image: kelu-test/absent:1");
  EXPECT_EQ(log(),
            Lines{R"({"status": "initializing","message": "Creating container )" + name + R"("})"});
  EXPECT_FALSE(running(name));
}

TEST_F(JobContainersEngineTest, AResultFileDownloadsByteForByte) {
  const std::string name = container_name();
  constexpr std::size_t kBytes = 3 * 1024 * 1024 + 17;
  const std::string answer = run_job(name, "file", {"JOB_FILE_BYTES=" + std::to_string(kBytes)});
  ASSERT_EQ(answer, R"("{\"status\":\"success\",\"output_path\":\"/tmp/result.bin\"}")");

  const std::string downloaded = download({{"container", name}, {"path", "/tmp/result.bin"}});
  ASSERT_EQ(downloaded.size(), kBytes) << downloaded.substr(0, 100);
  for (std::size_t k = 0; k < kBytes; ++k) {
    ASSERT_EQ(static_cast<unsigned char>(downloaded[k]), k % 256) << k;
  }

  // The job script itself, as the image holds it.
  std::ifstream script(KELU_SOURCE_DIR "/tests/docker/images/jobs/job.sh", std::ios::binary);
  std::stringstream text;
  text << script.rdbuf();
  EXPECT_EQ(download({{"container", name}, {"path", "/job.sh"}}), text.str());

  // A folder's first member is the folder itself.
  EXPECT_EQ(download({{"container", name}, {"path", "/tmp"}}), "");
  const std::string missing = download({{"container", name}, {"path", "/no/such/file"}});
  EXPECT_TRUE(missing.starts_with("error: Docker error: Docker responded with status code 404: "))
      << missing;
  const std::string unknown =
      download({{"container", "zorvane-unknown-container"}, {"path", "/job.sh"}});
  EXPECT_EQ(unknown,
            "error: Docker error: Docker responded with status code 404: No such container: "
            "zorvane-unknown-container");
  EXPECT_TRUE(scripts().size() > 0);  // only the run logged anything
  const std::size_t logged = scripts().size();
  use_engine(proxy->address() + ".none");
  const std::string stopped = download({{"container", name}, {"path", "/job.sh"}});
  EXPECT_TRUE(stopped.starts_with("error: Docker error: error trying to connect to ")) << stopped;
  EXPECT_EQ(scripts().size(), logged);
}

// A result file of exactly 1 GiB is read whole; one byte more fails before any data is read.
TEST_F(JobContainersEngineTest, AResultFileOfOneGibDownloadsAndALargerOneFails) {
  constexpr std::uint64_t kGib = std::uint64_t{1} << 30;
  const std::string name = container_name();
  ASSERT_EQ(run_job(name, "sparse-file", {"JOB_FILE_BYTES=" + std::to_string(kGib)}),
            R"("{\"status\":\"success\",\"output_path\":\"/tmp/result.bin\"}")");
  const auto offered = nlohmann::json::parse(
      call("docker_download_from_container", {{"container", name}, {"path", "/tmp/result.bin"}}));
  ASSERT_EQ(offered.at("size"), kGib);
  auto stream = offers->claim(offered.at("stream").get<std::string>());
  ASSERT_TRUE(stream);
  std::vector<std::uint8_t> buffer(1 << 20);
  std::uint64_t total = 0;
  bool zeros = true;
  while (true) {
    auto read = stream->bytes->read(buffer.data(), buffer.size());
    ASSERT_TRUE(read.ok()) << read.error();
    if (*read == 0) break;
    total += *read;
    zeros = zeros && std::all_of(buffer.begin(), buffer.begin() + *read, [](auto b) { return !b; });
  }
  EXPECT_EQ(total, kGib);
  EXPECT_TRUE(zeros);

  const std::string larger = container_name();
  ASSERT_EQ(run_job(larger, "sparse-file", {"JOB_FILE_BYTES=" + std::to_string(kGib + 1)}),
            R"("{\"status\":\"success\",\"output_path\":\"/tmp/result.bin\"}")");
  EXPECT_EQ(download({{"container", larger}, {"path", "/tmp/result.bin"}}),
            "error: Docker error: the file is larger than 1 GiB (1073741824 bytes)");
}

TEST_F(JobContainersEngineTest, RemovalStopsARunningContainerAndReportsAMissingOne) {
  const std::string name = container_name();
  EXPECT_EQ(run_job(name, "keep-running"), R"("{\"status\":\"success\",\"output\":\"done\"}")");
  EXPECT_EQ(running(name), true);  // the run answers while the container goes on
  EXPECT_EQ(call("docker_remove_container", {{"container", name}}), "null");
  EXPECT_EQ(running(name), std::nullopt);

  const std::string exited = container_name();
  EXPECT_EQ(run_job(exited, "result"), R"("{\"status\":\"success\",\"output\":\"done\"}")");
  EXPECT_EQ(call("docker_remove_container", {{"container", exited}}), "null");
  EXPECT_EQ(running(exited), std::nullopt);

  app = std::make_shared<::kelu::testing::TestApp>();
  const std::string text =
      "Failed to remove container zorvane-never-created: Docker responded with status code 404: "
      "No such container: zorvane-never-created";
  EXPECT_EQ(call("docker_remove_container", {{"container", "zorvane-never-created"}}),
            "error: " + text);
  EXPECT_EQ(log(), Lines{text});
}

TEST_F(JobContainersEngineTest, TheCleanUpRemovesLeftoverJobContainersOnly) {
  const std::string user = container_name("myzorvaneapp-");
  create_user_container(user);
  const std::string leftover = container_name();
  EXPECT_EQ(run_job(leftover, "keep-running"), R"("{\"status\":\"success\",\"output\":\"done\"}")");
  const std::string stopped = container_name();
  EXPECT_EQ(run_job(stopped, "no-result"), kNoOutput);

  EXPECT_EQ(call("docker_remove_all_zorvane_containers"), "null");
  EXPECT_EQ(running(user), true);
  EXPECT_EQ(running(leftover), std::nullopt);
  EXPECT_EQ(running(stopped), std::nullopt);
  const auto requests = proxy->requests();
  EXPECT_TRUE(std::any_of(requests.begin(), requests.end(), [](const auto& r) {
    return r.target ==
           "/v1.47/containers/"
           "json?all=true&size=false&filters=%7B%22name%22%3A%5B%22zorvane*%22%5D%7D";
  }));
}

TEST_F(JobContainersEngineTest, AUserContainerIsNeitherRunReadNorRemoved) {
  const std::string user = container_name("myzorvane-");
  create_user_container(user);
  const std::size_t sent = proxy->requests().size();
  const std::string refused =
      "not a job container (only containers whose names begin with \"zorvane-\" may be run, "
      "read or removed)";

  for (const std::string& name :
       std::vector<std::string>{user, "/" + user, "Zorvane-" + user, "/zorvane-1", "mine"}) {
    EXPECT_EQ(call("docker_remove_container", {{"container", name}}),
              "error: Failed to remove container " + name + ": " + refused);
    EXPECT_EQ(call("docker_download_from_container", {{"container", name}, {"path", "/job.sh"}}),
              "error: Docker error: " + refused);
    EXPECT_EQ(call("docker_run_container", {{"image", kImage}, {"name", name}}),
              "error: Failed to create container: " + refused);
  }
  EXPECT_EQ(proxy->requests().size(), sent);  // refused before any request
  EXPECT_EQ(running(user), true);
  EXPECT_TRUE(log().empty());
}

TEST_F(JobContainersEngineTest, TheCleanUpLeavesTheContainerOfARunningJobAlone) {
  monitor_limits = MonitorLimits{200ms, 4s, 30s};
  use_engine(proxy->address());
  const std::string name = container_name();
  auto job = std::async(std::launch::async, [&] { return run_job(name, "silent"); });
  while (!running(name).value_or(false)) std::this_thread::sleep_for(50ms);

  EXPECT_EQ(call("docker_remove_all_zorvane_containers"), "null");
  EXPECT_EQ(running(name), true);

  EXPECT_EQ(job.get(), kNoOutput);  // stuck after 4 s
  EXPECT_EQ(call("docker_remove_all_zorvane_containers"), "null");
  EXPECT_EQ(running(name), std::nullopt);
}

TEST_F(JobContainersEngineTest, TheRunsOfAPageThatIsGoneAreLetGoAndTheirContainersCleanedUp) {
  // Status ticks longer than the test: the let-go itself ends the monitoring.
  monitor_limits = MonitorLimits{40s, 60s, 120s};
  use_engine(proxy->address());
  const std::string let_go = "error: The run was let go: the page that started it is gone";
  const PageGeneration gone = pages->begin_next();
  const std::string old_run = container_name();
  auto job = std::async(std::launch::async, [&] { return run_job(old_run, "silent"); });
  while (!running(old_run).value_or(false)) std::this_thread::sleep_for(50ms);

  pages->begin_next();  // the page that started the run is gone
  ASSERT_EQ(job.wait_for(20s), std::future_status::ready);
  EXPECT_EQ(job.get(), let_go);
  const Lines lines = log();
  EXPECT_EQ(
      std::find(lines.begin(), lines.end(), "Exiting monitoring loop. Output JSON empty: true"),
      lines.end());
  EXPECT_EQ(running(old_run), true);  // left to the clean-up

  // A run that the gone page asked for, whose task starts only now, sends nothing at all.
  const std::size_t sent = proxy->requests().size();
  EXPECT_EQ(
      call("docker_run_container", {{"image", kImage}, {"name", container_name()}}, 60s, gone),
      let_go);
  EXPECT_EQ(proxy->requests().size(), sent);

  // The new page's run keeps its container through the clean-up that removes the old one, and
  // completes.
  const std::string new_run = container_name();
  auto later = std::async(std::launch::async,
                          [&] { return run_job(new_run, "late-result", {"JOB_SECONDS=8"}); });
  while (!running(new_run).value_or(false)) std::this_thread::sleep_for(50ms);
  EXPECT_EQ(call("docker_remove_all_zorvane_containers"), "null");
  EXPECT_EQ(running(old_run), std::nullopt);
  EXPECT_EQ(running(new_run), true);
  EXPECT_EQ(later.get(), R"("{\"status\":\"success\",\"output\":\"done\"}")");
}

TEST_F(JobContainersEngineTest, AJobOfTheOldTagRunningThroughAnUpdateCompletes) {
  // A model of the job image at tag 1, updated to tag 2, which only the registry has.
  testing::EngineHelper helper(proxy->engine_version());
  const std::string repository =
      kelu::testing::test_registry() + "/" + kelu::testing::unique_repository("update");
  helper.tag(kImage, repository, "2");
  helper.push(repository, "2");
  helper.remove_image(repository + ":2");
  helper.tag(kImage, repository, "1");

  const std::string name = container_name();
  auto job = std::async(std::launch::async,
                        [&] { return run_job(name, "late-result", {}, repository + ":1"); });
  while (!running(name).value_or(false)) std::this_thread::sleep_for(50ms);
  EXPECT_EQ(
      call("docker_pull_image", {{"image", repository + ":2"}, {"prevImage", repository + ":1"}}),
      "null");
  EXPECT_EQ(running(name), true);
  EXPECT_EQ(job.get(), R"("{\"status\":\"success\",\"output\":\"done\"}")");

  helper.remove_image(repository + ":1");
  helper.remove_image(repository + ":2");
}

TEST_F(JobContainersEngineTest, TheEngineGoingAwayMidRunEndsTheRunWithoutAHang) {
  const std::string name = container_name();
  auto job = std::async(std::launch::async, [&] { return run_job(name, "silent"); });
  const auto monitoring = [&] {
    const Lines lines = log();
    return std::find(lines.begin(), lines.end(), "Starting container monitoring task") !=
           lines.end();
  };
  while (!monitoring()) std::this_thread::sleep_for(20ms);
  // Every connection to the engine breaks, and no engine answers.
  proxy.reset();
  ASSERT_EQ(job.wait_for(20s), std::future_status::ready);
  EXPECT_EQ(job.get(), kNoOutput);
  const Lines lines = log();
  EXPECT_TRUE(in_order(
      lines, {"Reading container log output", "Exiting monitoring loop. Output JSON empty: true"}));

  proxy = std::make_unique<kelu::testing::EngineProxy>(kelu::testing::real_engine_address());
}

}  // namespace
}  // namespace kelu::docker
