// One job container run: create, attach, start, then the monitoring until it ends.
#include "docker/containers/job_container_run.hpp"

#include <boost/asio/co_spawn.hpp>
#include <boost/asio/strand.hpp>
#include <boost/asio/this_coro.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <nlohmann/json.hpp>

#include "docker/containers/container_monitor.hpp"
#include "docker/engine/docker_names.hpp"
#include "docker/page_push.hpp"
#include "json_type_fault.hpp"
#include "log_payload.hpp"
#include "platform/nvidia_gpu_flag.hpp"

namespace kelu::docker {
namespace {

namespace asio = boost::asio;

constexpr std::string_view kNoOutputText = "No output found, did Docker run successfully?";
constexpr std::string_view kLetGoText = "The run was let go: the page that started it is gone";

// {"status": "initializing","message": "{action} {name}"} with the message JSON-escaped.
std::string initializing_line(std::string_view action, std::string_view name) {
  std::string message(action);
  message += ' ';
  message += name;
  return R"({"status": "initializing","message": )" + json_string_literal(message) + "}";
}

// The `Id` of a creation answer.
Result<std::string> created_id(const nlohmann::json& answer) {
  if (!answer.is_object()) {
    return fail(undecodable_text(json_type_fault(answer, "struct ContainerCreateResponse")));
  }
  const auto id = answer.find("Id");
  if (id == answer.end()) return fail(undecodable_text("missing field `Id`"));
  if (!id->is_string()) return fail(undecodable_text(json_type_fault(*id, "a string")));
  std::string text = id->get<std::string>();
  if (!is_valid_container_name(text)) return fail(std::string(kInvalidContainerNameText));
  return text;
}

EngineRequest create_request(const ContainerRun& run) {
  EngineRequest request = engine_request("POST", "/containers/create",
                                         {{"name", run.name}, {"platform", "linux/amd64"}});
  request.body = container_configuration(run, !run.disable_gpu && is_nvidia_gpu());
  return request;
}

// The attach of the container's output; the engine switches the connection to the raw stream.
EngineRequest attach_request(const std::string& id) {
  EngineRequest request = engine_request("POST", "/containers/" + id + "/attach",
                                         {{"stdin", "false"},
                                          {"stdout", "true"},
                                          {"stderr", "true"},
                                          {"stream", "true"},
                                          {"logs", "true"},
                                          {"detachKeys", "ctrl-c"}});
  request.headers = {{"Connection", "Upgrade"}, {"Upgrade", "tcp"}};
  return request;
}

}  // namespace

std::string container_configuration(const ContainerRun& run, bool with_gpu) {
  nlohmann::ordered_json body = nlohmann::ordered_json::object();
  if (run.env) body["Env"] = *run.env;
  body["Image"] = run.image;
  if (with_gpu) {
    nlohmann::ordered_json request = nlohmann::ordered_json::object();
    request["Driver"] = "nvidia";
    request["DeviceIDs"] = nlohmann::ordered_json::array({"0"});
    request["Capabilities"] =
        nlohmann::ordered_json::array({nlohmann::ordered_json::array({"gpu"})});
    body["HostConfig"]["DeviceRequests"] = nlohmann::ordered_json::array({request});
  }
  return body.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

asio::awaitable<Result<std::string>> run_container(DockerManager manager, ContainerRun run,
                                                   std::shared_ptr<AppHandle> app) {
  if (!is_valid_container_name(run.name)) {
    co_return fail("Failed to create container: " + std::string(kInvalidContainerNameText));
  }
  // From here until the run ends the leftover clean-up leaves this container alone, unless the
  // page that asked for the run goes first: then each step below is the last.
  auto watch = MonitoredContainers::watch(manager.monitored_containers(), run.name, run.page);
  const EngineClient& engine = manager.engine();

  if (watch.let_go()) co_return fail(std::string(kLetGoText));
  co_await push_log(app, initializing_line("Creating container", run.name));
  auto created = co_await engine.send_json(create_request(run));
  Result<std::string> id =
      created ? created_id(*created) : Result<std::string>(std::move(created).take_error());
  if (!id) co_return fail("Failed to create container: " + id.error());
  watch.add(*id);

  // The attach comes before the start, so that nothing the container writes from its first
  // instant can fall between the two; the page still reads the steps in their usual order.
  if (watch.let_go()) co_return fail(std::string(kLetGoText));
  co_await push_log(app, initializing_line("Starting container", run.name));
  co_await push_log(app, initializing_line("Attaching to container", run.name));
  auto output = co_await engine.open(attach_request(*id));
  if (!output) co_return fail("Failed to attach to container: " + output.error());

  if (watch.let_go()) co_return fail(std::string(kLetGoText));
  auto started = co_await engine.send(engine_request("POST", "/containers/" + *id + "/start"));
  if (!started) co_return fail("Failed to start container: " + started.error());

  const auto strand = asio::make_strand(co_await asio::this_coro::executor);
  std::string result = co_await asio::co_spawn(
      strand, container_monitoring_task(std::move(app), manager, *id, std::move(*output), watch),
      asio::use_awaitable);
  if (result.empty()) co_return fail(std::string(watch.let_go() ? kLetGoText : kNoOutputText));
  co_return result;
}

}  // namespace kelu::docker
