// Docker engine benchmarks, side by side with the docker CLI on the same engine and registry:
//   pull: docker_pull_image of a registry image against `docker pull` of the same image,
//         each from an empty local cache, with every progress record counted at the page hook;
//   ping: docker_ping round trips on a warm engine.
// Usage: docker_bench IMAGE ROUNDS PINGS
#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <future>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "docker/docker_manager.hpp"
#include "docker/images/docker_commands.hpp"
#include "lib.hpp"
#include "support/run_awaitable.hpp"
#include "support/test_app.hpp"

extern char** environ;

namespace {

using namespace kelu;
using Clock = std::chrono::steady_clock;

double seconds_since(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

double percentile(std::vector<double> values, double p) {
  std::sort(values.begin(), values.end());
  return values[static_cast<std::size_t>(p * (values.size() - 1))];
}

int run_program(std::vector<std::string> args) {
  std::vector<char*> argv;
  for (auto& arg : args) argv.push_back(arg.data());
  argv.push_back(nullptr);
  pid_t pid = 0;
  if (posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0) return -1;
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

class Bench {
 public:
  explicit Bench(const docker::EngineClientSettings& settings) {
    auto manager = docker::DockerManager::create(settings);
    state_->manage(std::make_shared<docker::DockerManager>(*manager));
    docker::add_docker_commands(table_);
  }

  // One page call; the answer's JSON text or "error: ...".
  std::string call(const std::string& command, nlohmann::json arguments) {
    Dispatcher dispatcher(table_, state_, runtime_);
    std::promise<Result<std::string>> answer;
    Request request{command, std::move(arguments), app_,
                    Responder([&](Result<std::string> r) { answer.set_value(std::move(r)); })};
    dispatcher.dispatch_command(request);
    auto result = answer.get_future().get();
    return result ? *result : "error: " + result.error();
  }

  void remove_local(const std::string& image) {
    const auto& engine = state_->get<docker::DockerManager>()->engine();
    (void)testing::run_awaitable(
        runtime_.context(),
        engine.send(docker::engine_request("DELETE", "/images/" + image, {{"force", "true"}})));
  }

  std::size_t scripts_seen() {
    std::size_t count = 0;
    app_->loop.run_and_wait([&] { count = app_->main_view.scripts().size(); });
    return count;
  }
  std::string last_script() {
    std::string last;
    app_->loop.run_and_wait([&] { last = app_->main_view.scripts().back(); });
    return last;
  }

 private:
  CommandTable table_;
  std::shared_ptr<ManagedState> state_ = std::make_shared<ManagedState>();
  CommandRuntime runtime_;
  std::shared_ptr<testing::TestApp> app_ = std::make_shared<testing::TestApp>();
};

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: docker_bench IMAGE ROUNDS PINGS\n");
    return 2;
  }
  const std::string image = argv[1];
  const int rounds = std::stoi(argv[2]);
  const int pings = std::stoi(argv[3]);

  // The engine here may serve an older API than the client's fixed prefix: ask it.
  docker::EngineClientSettings probe;
  probe.version_prefix = "";
  boost::asio::io_context context;
  std::thread worker;
  auto guard = boost::asio::make_work_guard(context);
  worker = std::thread([&] { context.run(); });
  auto version = testing::run_awaitable(
      context, docker::EngineClient(probe).send_json(docker::engine_request("GET", "/version")));
  guard.reset();
  worker.join();
  if (!version) {
    std::fprintf(stderr, "no engine: %s\n", version.error().c_str());
    return 1;
  }
  docker::EngineClientSettings settings;
  settings.version_prefix = "/v" + (*version)["ApiVersion"].get<std::string>();
  Bench bench(settings);

  std::vector<double> cli_times;
  std::vector<double> app_times;
  std::size_t records = 0;
  for (int round = 0; round < rounds; ++round) {
    bench.remove_local(image);
    auto start = Clock::now();
    if (run_program({"docker", "pull", "-q", image}) != 0) {
      std::fprintf(stderr, "docker pull failed\n");
      return 1;
    }
    cli_times.push_back(seconds_since(start));

    bench.remove_local(image);
    const std::size_t before = bench.scripts_seen();
    start = Clock::now();
    const std::string answer = bench.call("docker_pull_image", {{"image", image}});
    app_times.push_back(seconds_since(start));
    if (answer != "null") {
      std::fprintf(stderr, "docker_pull_image: %s\n", answer.c_str());
      return 1;
    }
    records = bench.scripts_seen() - before;
    if (bench.last_script().find("Status: Downloaded newer image for") == std::string::npos) {
      std::fprintf(stderr, "the last record did not reach the page hook\n");
      return 1;
    }
  }

  std::vector<double> ping_times;
  for (int i = 0; i < 20; ++i) bench.call("docker_ping", nlohmann::json::object());  // warm-up
  for (int i = 0; i < pings; ++i) {
    const auto start = Clock::now();
    if (bench.call("docker_ping", nlohmann::json::object()) != "\"OK\"") {
      std::fprintf(stderr, "docker_ping failed\n");
      return 1;
    }
    ping_times.push_back(seconds_since(start) * 1000);
  }

  const double cli = median(cli_times);
  const double app = median(app_times);
  std::printf("pull %s, median of %d rounds\n", image.c_str(), rounds);
  std::printf("  docker pull        %.3f s\n", cli);
  std::printf("  docker_pull_image  %.3f s  (%.2fx, goal <= 1.10x; %zu records at the page hook)\n",
              app, app / cli, records);
  std::printf("docker_ping, %d calls on a warm engine\n", pings);
  std::printf("  median %.3f ms, p90 %.3f ms (goal: median <= 1 ms)\n", median(ping_times),
              percentile(ping_times, 0.9));
  return 0;
}
