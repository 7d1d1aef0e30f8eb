// Job container benchmarks, side by side with the docker CLI on the same engine:
//   run:      docker_run_container of a job that prints its result at once, against
//             `docker run --rm` of the same image;
//   lines:    a job printing LINES lines, every one checked at the page hook in order, against
//             the same pushes through the log bridge alone (the floor).
// The result file download is measured as the page holds it (bench/page_download.mjs).
// Usage: job_containers_bench ROUNDS LINES
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <future>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "app_util.hpp"
#include "docker/containers/job_container_commands.hpp"
#include "docker/docker_manager.hpp"
#include "lib.hpp"
#include "support/run_awaitable.hpp"
#include "support/test_app.hpp"

extern char** environ;

namespace {

using namespace kelu;
using Clock = std::chrono::steady_clock;

constexpr char kImage[] = "kelu-test/jobs:1";

// Runs a program to its end with its output discarded; its exit status, or -1.
int run_quietly(std::vector<std::string> args) {
  std::vector<char*> argv;
  for (auto& arg : args) argv.push_back(arg.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  pid_t pid = 0;
  const int spawned = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) return -1;
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Seconds that `work` takes.
template <typename Work>
double timed(Work work) {
  const auto start = Clock::now();
  work();
  return std::chrono::duration<double>(Clock::now() - start).count();
}

double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

// The engine client's settings with the engine's own API version as prefix (the engine here
// may serve an older one than the fixed "/v1.47").
docker::EngineClientSettings engine_settings() {
  docker::EngineClientSettings probe;
  probe.version_prefix = "";
  boost::asio::io_context context;
  auto guard = boost::asio::make_work_guard(context);
  std::thread worker([&] { context.run(); });
  auto version = testing::run_awaitable(
      context, docker::EngineClient(probe).send_json(docker::engine_request("GET", "/version")));
  guard.reset();
  worker.join();
  if (!version) throw std::runtime_error("no engine: " + version.error());
  docker::EngineClientSettings settings;
  settings.version_prefix = "/v" + (*version)["ApiVersion"].get<std::string>();
  return settings;
}

// The job container commands as the page calls them, with a page that records its pushes.
class Commands {
 public:
  Commands() {
    auto manager = docker::DockerManager::create(engine_settings());
    state_->manage(std::make_shared<docker::DockerManager>(*manager));
    docker::add_job_container_commands(table_);
  }

  std::string call(const std::string& command, nlohmann::json arguments) {
    Dispatcher dispatcher(table_, state_, runtime_);
    std::promise<Result<std::string>> answer;
    Request request{command, std::move(arguments), app,
                    Responder([&](Result<std::string> r) { answer.set_value(std::move(r)); })};
    dispatcher.dispatch_command(request);
    auto result = answer.get_future().get();
    if (!result) return "error: " + result.error();
    return std::move(*result);
  }

  std::string run_job(const std::string& name, std::vector<std::string> env) {
    return call("docker_run_container", {{"image", kImage}, {"name", name}, {"env", env}});
  }

  std::vector<std::string> scripts() {
    std::vector<std::string> seen;
    app->loop.run_and_wait([&] { seen = app->main_view.scripts(); });
    return seen;
  }

  std::shared_ptr<testing::TestApp> app = std::make_shared<testing::TestApp>();

 private:
  CommandTable table_;
  std::shared_ptr<ManagedState> state_ = std::make_shared<ManagedState>();
  CommandRuntime runtime_;
};

std::string container_name(const std::string& what) {
  static int counter = 0;
  return "zorvane-bench-" + what + "-" + std::to_string(getpid()) + "-" + std::to_string(++counter);
}

// Whether the container lines "line 1" to "line {count}" reached the page hook in order.
bool lines_in_order(const std::vector<std::string>& scripts, int count) {
  int next = 1;
  for (const std::string& script : scripts) {
    if (next <= count &&
        script == "handleDockerLogs && handleDockerLogs(\"line " + std::to_string(next) + "\")") {
      ++next;
    }
  }
  return next == count + 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: job_containers_bench ROUNDS LINES\n");
    return 2;
  }
  const int rounds = std::stoi(argv[1]);
  const int lines = std::stoi(argv[2]);
  Commands commands;
  const std::string result_env = "JOB_SCRIPT=result";

  std::vector<double> cli_runs;
  std::vector<double> app_runs;
  for (int round = 0; round < rounds; ++round) {
    cli_runs.push_back(timed([&] {
      run_quietly({"docker", "run", "--rm", "-e", result_env, kImage});
    }));
    const std::string name = container_name("run");
    std::string answer;
    app_runs.push_back(timed([&] { answer = commands.run_job(name, {result_env}); }));
    if (answer.starts_with("error: ")) {
      std::fprintf(stderr, "docker_run_container: %s\n", answer.c_str());
      return 1;
    }
    commands.call("docker_remove_container", {{"container", name}});
  }
  std::printf("run of a job that prints its result at once, median of %d rounds\n", rounds);
  std::printf("  docker run --rm        %.3f s\n", median(cli_runs));
  std::printf("  docker_run_container   %.3f s  (%.2fx, goal <= 1.0x)\n", median(app_runs),
              median(app_runs) / median(cli_runs));

  const std::string lines_name = container_name("lines");
  const std::size_t before = commands.scripts().size();
  const double app_lines = timed([&] {
    commands.run_job(lines_name, {"JOB_SCRIPT=lines", "JOB_LINES=" + std::to_string(lines)});
  });
  const auto scripts = commands.scripts();
  const bool in_order =
      lines_in_order(std::vector<std::string>(scripts.begin() + before, scripts.end()), lines);
  commands.call("docker_remove_container", {{"container", lines_name}});
  testing::TestApp floor_app;
  const double floor = timed([&] {
    for (int i = 1; i <= lines; ++i) push_docker_log(floor_app, "line " + std::to_string(i));
  });
  std::printf("a job printing %d lines (%s at the page hook in order)\n", lines,
              in_order ? "all" : "NOT all");
  std::printf("  the same pushes alone  %.3f s (the log bridge into a recording view)\n", floor);
  std::printf("  docker_run_container   %.3f s  (%.2fx, goal <= 1.5x)\n", app_lines,
              app_lines / floor);

  return 0;
}
