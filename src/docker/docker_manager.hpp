// The process's one shared handle to the Docker engine client. Any thread; operations are
// coroutines.
#pragma once

#include <utility>  // boost 1.74 awaitable.hpp uses std::exchange without it

#include <boost/asio/awaitable.hpp>
#include <memory>
#include <optional>
#include <string>

#include "app_handle.hpp"
#include "command_request.hpp"
#include "docker/engine/engine_client.hpp"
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
// Outside values that become path parts are checked first (docker_names.hpp); an invalid one
// fails with the operation's text and the cause "invalid reference format", sending nothing.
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
  // From now on, whenever `pages` begins a generation, the runs of the pages before it are let
  // go: their monitoring ends and the leftover clean-up may remove their containers.
  void follow_pages(PageGenerations& pages) const;
  const MonitorLimits& monitor_limits() const { return monitor_limits_; }

  // GET /_ping: the answer's text ("OK"), invalid UTF-8 replaced by U+FFFD, or
  // "Docker is not running: {e}".
  boost::asio::awaitable<Result<std::string>> ping() const;

  // The engine's named images (all, not dangling, no digests) as the page's image list
  // record, or "Failed to list images: {e}".
  boost::asio::awaitable<Result<AnswerValue>> list_images() const;

  // Pulls `image` over a client of its own, handing the page (handleDockerPullingLogs) one
  // record per progress item, each before the next item is read. After a complete pull,
  // removes `prev_image` (unless it is `image`) and the other tags of the pulled image's
  // repository, each with its job containers; clean-up failures are printed to standard
  // output only. Fails with "Docker connection error: {e}" or, pushed to the page first,
  // "Error pulling image {image}: {e}".
  boost::asio::awaitable<Result<void>> pull_image(const std::string& image,
                                                  const std::optional<std::string>& prev_image,
                                                  std::shared_ptr<AppHandle> app) const;

  // Stops and removes the job containers made from `image`, except those that a run of this
  // process is monitoring, then removes `image` with force (the engine then only untags an
  // image that a running container uses). Fails with "Failed to list containers: {e}",
  // "Failed to stop container {name}: {e}", "Failed to remove container {name}: {e}" or
  // "Failed to remove image {image}: {e}".
  boost::asio::awaitable<Result<void>> remove_image_with_containers(const std::string& image) const;

  // Removes `image` (a reference or id) after stopping and removing the job containers made
  // from it; the page log (handleDockerLogs) gets "Successfully removed image: {image}" or the
  // failure text of a container or image step. Fails with "Failed to list images: {e}",
  // "Image not found", "Failed to list containers: {e}", or the texts pushed.
  boost::asio::awaitable<Result<void>> remove_image(std::shared_ptr<AppHandle> app,
                                                    const std::string& image) const;

  // The registry's distribution record of `image` (the engine asks the registry, without
  // credentials), or "Failed to inspect image: {e}".
  boost::asio::awaitable<Result<AnswerValue>> inspect_registry_image(
      const std::string& image) const;

 private:
  DockerManager(std::shared_ptr<const EngineClient> client, MonitorLimits monitor_limits);

  std::shared_ptr<const EngineClient> client_;
  std::shared_ptr<MonitoredContainers> monitored_ = std::make_shared<MonitoredContainers>();
  MonitorLimits monitor_limits_;
};

}  // namespace kelu::docker
