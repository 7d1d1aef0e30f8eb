// Job container housekeeping shared by the image clean-ups. Coroutines on any executor.
#pragma once

#include <utility>  // boost 1.74 awaitable.hpp uses std::exchange without it

#include <boost/asio/awaitable.hpp>
#include <string>
#include <vector>

#include "docker/engine/engine_client.hpp"
#include "result.hpp"

namespace kelu::docker {

// Job container housekeeping shared by the image clean-ups. Thread contract: coroutines on any
// executor, any number at the same time (each request on its own connection).

// The app's job containers among those made from `ancestor` (an image reference or id; all
// containers, running or not): each one's first listed name, exactly as the engine lists it
// (with its leading "/"), in the engine's order. Containers listed without a name and the
// user's own containers are passed over. Fails with "Failed to list containers: {e}".
boost::asio::awaitable<Result<std::vector<std::string>>> list_job_containers(
    const EngineClient& engine, const std::string& ancestor);

// Stops, then removes, the container with this listed name (addressed without its leading
// "/"); a container that is already stopped is no failure. Fails with
// "Failed to stop container {name}: {e}" or "Failed to remove container {name}: {e}".
boost::asio::awaitable<Result<void>> stop_and_remove_container(const EngineClient& engine,
                                                               const std::string& name);

}  // namespace kelu::docker
