#pragma once

#include <utility>  // boost 1.74 awaitable.hpp uses std::exchange without it

#include <boost/asio/awaitable.hpp>
#include <memory>
#include <string>

#include "docker/engine_client.hpp"
#include "docker/job_run_state.hpp"
#include "result.hpp"

namespace kelu::docker {

// The process's one shared handle to the Docker engine client, registered as managed state
// ("dockerManager"). Constructing it contacts nothing; connections are opened per request, so
// an engine that starts later is used by the next request.
//
// Copying a DockerManager copies the handle, not the client. Thread contract: every operation
// may run on any thread and any number at the same time, without a lock; operations are
// coroutines on the caller's executor and never block it.
//
// Operations of other areas reach the engine through engine(): build an EngineRequest (validate
// outside path parts with docker_names.hpp first) and format failures as "...: {e}" with the
// engine error's text.
class DockerManager {
 public:
  // The client with the built-in settings (EngineClientSettings' defaults) or the given ones,
  // and the monitoring limits of job container runs. Fails with "Failed to connect to Docker"
  // when the client refuses the settings.
  static Result<DockerManager> create(EngineClientSettings settings = {},
                                      MonitorLimits monitor_limits = {});

  const EngineClient& engine() const { return *client_; }

  // The job containers that runs of this process are monitoring (shared by every copy).
  const std::shared_ptr<MonitoredContainers>& monitored_containers() const { return monitored_; }
  const MonitorLimits& monitor_limits() const { return monitor_limits_; }

  // GET /_ping: the answer's text ("OK"), invalid UTF-8 replaced by U+FFFD, or
  // "Docker is not running: {e}".
  boost::asio::awaitable<Result<std::string>> ping() const;

 private:
  DockerManager(std::shared_ptr<const EngineClient> client, MonitorLimits monitor_limits);

  std::shared_ptr<const EngineClient> client_;
  std::shared_ptr<MonitoredContainers> monitored_ = std::make_shared<MonitoredContainers>();
  MonitorLimits monitor_limits_;
};

}  // namespace kelu::docker
