// Runs one job container to its end. A coroutine on any executor.
#pragma once

#include <utility>  // boost 1.74 awaitable.hpp uses std::exchange without it

#include <boost/asio/awaitable.hpp>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app_handle.hpp"
#include "docker/docker_manager.hpp"
#include "result.hpp"

namespace kelu::docker {

// One job container to run: the image reference and the container name as the page gives
// them, the environment list (absent: none sent), the GPU switch, and the page that asked.
struct ContainerRun {
  std::string image;
  std::string name;
  std::optional<std::vector<std::string>> env;
  bool disable_gpu = false;
  PageGeneration page = 0;
};

// The JSON body of the creation request: `Env` (when given), `Image`, and `HostConfig` with
// the NVIDIA device request when `with_gpu`, in this order. Pure; any thread.
std::string container_configuration(const ContainerRun& run, bool with_gpu);

// Creates the container, attaches to its output and starts it, then monitors it
// (container_monitor.hpp) and yields its result line. Pushes the "initializing" lines
// Creating, Starting and Attaching to the page log, each before the request it names. Fails with
// "Failed to create container: {e}", "Failed to start container: {e}", "Failed to attach to
// container: {e}" or "No output found, did Docker run successfully?"; an invalid container name
// fails the creation without any request. The container is left in the engine; while the run lasts,
// it is in the manager's monitored_containers(). A run whose page is gone is let go
// (MonitoredContainers::let_go_before): it sends nothing more, pushes nothing more and fails
// with "The run was let go: the page that started it is gone"; its container is then left to
// the leftover clean-up.
//
// Thread contract: a coroutine on any executor of the command runtime; the monitoring runs as
// a task of its own on a strand of the same executor.
boost::asio::awaitable<Result<std::string>> run_container(DockerManager manager, ContainerRun run,
                                                          std::shared_ptr<AppHandle> app);

}  // namespace kelu::docker
