// Removes job containers, one or every leftover one. Coroutines on any executor.
#pragma once

#include <utility>  // boost 1.74 awaitable.hpp uses std::exchange without it

#include <boost/asio/awaitable.hpp>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "app_handle.hpp"
#include "docker/docker_manager.hpp"
#include "result.hpp"

namespace kelu::docker {

// Stops the container (whatever the stop answers) and removes it. Fails with "Failed to remove
// container {container}: {e}", which it also pushes to the page log; an invalid container
// reference fails that way without any request.
//
// Thread contract: a coroutine on any executor.
boost::asio::awaitable<Result<void>> remove_container(DockerManager manager, std::string container,
                                                      std::shared_ptr<AppHandle> app);

// The ids of the listed containers that the leftover clean-up removes, in the engine's order:
// those whose first name without its leading "/" begins with "zorvane-" (the engine's name
// filter also lists names that only contain "zorvane"), except those that a run of this
// process is monitoring. Summaries without an `Id` are passed over. Any thread.
std::vector<std::string> leftover_job_containers(const nlohmann::json& summaries,
                                                 const MonitoredContainers& monitored);

// Lists the containers under the name filter "zorvane*" and stops and removes each leftover
// job container, one after the other, ignoring the failures of each. Fails with "Failed to
// list containers: {e}" when the list cannot be had.
//
// Thread contract: a coroutine on any executor.
boost::asio::awaitable<Result<void>> remove_all_zorvane_containers(DockerManager manager);

}  // namespace kelu::docker
