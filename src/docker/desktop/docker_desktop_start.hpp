// Configures and starts Docker Desktop. A coroutine on any executor.
#pragma once

#include <utility>  // boost 1.74 awaitable.hpp uses std::exchange without it

#include <boost/asio/awaitable.hpp>
#include <memory>
#include <string>

#include "app_handle.hpp"
#include "docker/desktop/docker_desktop.hpp"
#include "docker/docker_manager.hpp"
#include "result.hpp"

namespace kelu::docker {

// Configures and starts Docker Desktop: page log "[Docker] Configuring and starting
// Docker..." → home folder (else "Failed to get home directory: {e}") → settings edit
// (failures dropped) → one ping → "[Docker] Docker is running: {true|false}" → when not
// running, "[Docker] Starting Docker..." and the start, then "[Docker] Docker started
// successfully." or, pushed and answered, "[Docker] Failed to start Docker: {e}". It never
// waits for the engine to come up.
//
// Thread contract: a coroutine on any executor; it runs off the main thread so that the window
// never waits for the ping.
boost::asio::awaitable<Result<void>> config_and_start(std::shared_ptr<AppHandle> app,
                                                      const DockerManager& manager,
                                                      const DockerDesktop& desktop,
                                                      Result<std::string> home);

}  // namespace kelu::docker
