// Removal of one job container and the clean-up of leftover job containers.
#include "docker/containers/job_container_removal.hpp"

#include "docker/engine/docker_names.hpp"
#include "docker/page_push.hpp"
#include "json_type_fault.hpp"

namespace kelu::docker {
namespace {

namespace asio = boost::asio;

// Stops and removes the container; the stop's answer does not matter.
asio::awaitable<Result<std::string>> stop_and_remove(const EngineClient& engine,
                                                     const std::string& container) {
  (void)co_await engine.send(engine_request("POST", "/containers/" + container + "/stop"));
  co_return co_await engine.send(engine_request("DELETE", "/containers/" + container));
}

// GET /containers/json of every container, stopped ones too, under the name filter "zorvane*".
EngineRequest list_request() {
  return engine_request(
      "GET", "/containers/json",
      {{"all", "true"}, {"size", "false"}, {"filters", filters_json({{"name", {"zorvane*"}}})}});
}

}  // namespace

asio::awaitable<Result<void>> remove_container(DockerManager manager, std::string container,
                                               std::shared_ptr<AppHandle> app) {
  Result<std::string> removed = fail(std::string(kInvalidContainerNameText));
  if (is_valid_container_name(container)) {
    removed = co_await stop_and_remove(manager.engine(), container);
  }
  if (removed) co_return Result<void>();
  std::string text = "Failed to remove container " + container + ": " + removed.error();
  co_await push_log(app, text);
  co_return fail(std::move(text));
}

std::vector<std::string> leftover_job_containers(const nlohmann::json& summaries,
                                                 const MonitoredContainers& monitored) {
  std::vector<std::string> ids;
  for (const auto& summary : summaries) {
    if (!summary.is_object()) continue;
    const auto id = summary.find("Id");
    const auto names = summary.find("Names");
    if (id == summary.end() || !id->is_string() || names == summary.end() || !names->is_array() ||
        names->empty() || !names->front().is_string()) {
      continue;
    }
    const auto& id_text = id->get_ref<const std::string&>();
    const auto& name = names->front().get_ref<const std::string&>();
    if (!is_job_container_name(name) || !is_valid_container_name(id_text)) continue;
    if (monitored.contains(id_text) || monitored.contains(name)) continue;
    ids.push_back(id_text);
  }
  return ids;
}

asio::awaitable<Result<void>> remove_all_zorvane_containers(DockerManager manager) {
  const EngineClient& engine = manager.engine();
  auto listed = co_await engine.send_json(list_request());
  if (listed && !listed->is_array()) {
    listed = fail(undecodable_text(json_type_fault(*listed, "a sequence")));
  }
  if (!listed) co_return fail("Failed to list containers: " + listed.error());
  for (const std::string& id : leftover_job_containers(*listed, *manager.monitored_containers())) {
    (void)co_await stop_and_remove(engine, id);
  }
  co_return Result<void>();
}

}  // namespace kelu::docker
