// Listing, stopping and removing the job containers made from an image.
#include "docker/containers/job_containers.hpp"

#include "docker/engine/docker_names.hpp"

namespace kelu::docker {
namespace {

namespace asio = boost::asio;

// The path part for a listed container name: the name without its leading "/" (the engine
// redirects a path with "//" instead of serving it).
std::string container_path(const std::string& name) {
  return "/containers/" + (name.starts_with('/') ? name.substr(1) : name);
}

}  // namespace

asio::awaitable<Result<std::vector<std::string>>> list_job_containers(const EngineClient& engine,
                                                                      const std::string& ancestor) {
  // (Built before the co_await: GCC 12 cannot keep an initializer list across it.)
  EngineRequest request = engine_request("GET", "/containers/json");
  request.query.emplace_back("all", "true");
  request.query.emplace_back("size", "false");
  request.query.emplace_back("filters", filters_json({{"ancestor", {ancestor}}}));
  auto listed = co_await engine.send_json(std::move(request));
  if (!listed) co_return fail("Failed to list containers: " + listed.error());
  if (!listed->is_array()) {
    co_return fail("Failed to list containers: " + undecodable_text("expected a list"));
  }
  std::vector<std::string> names;
  for (const auto& summary : *listed) {
    if (!summary.is_object()) continue;
    const auto found = summary.find("Names");
    if (found == summary.end() || !found->is_array() || found->empty()) continue;
    const auto& first = found->front();
    if (first.is_string() && is_job_container_name(first.get<std::string>())) {
      names.push_back(first.get<std::string>());
    }
  }
  co_return names;
}

asio::awaitable<Result<void>> stop_and_remove_container(const EngineClient& engine,
                                                        const std::string& name) {
  if (!is_valid_container_name(name)) {
    co_return fail("Failed to stop container " + name + ": " +
                   std::string(kInvalidContainerNameText));
  }
  auto stopped = co_await engine.send(engine_request("POST", container_path(name) + "/stop"));
  if (!stopped) co_return fail("Failed to stop container " + name + ": " + stopped.error());
  auto removed = co_await engine.send(engine_request("DELETE", container_path(name)));
  if (!removed) co_return fail("Failed to remove container " + name + ": " + removed.error());
  co_return Result<void>();
}

}  // namespace kelu::docker
