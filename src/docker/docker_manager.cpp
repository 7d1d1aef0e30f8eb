// The shared engine handle: its creation and the engine ping.
#include "docker/docker_manager.hpp"

#include "utf8.hpp"

namespace kelu::docker {
namespace {

namespace asio = boost::asio;

}  // namespace

Result<DockerManager> DockerManager::create(EngineClientSettings settings,
                                            MonitorLimits monitor_limits) {
  auto client = engine_connect(std::move(settings));
  if (!client) return fail("Failed to connect to Docker");
  return DockerManager(std::move(*client), monitor_limits);
}

DockerManager::DockerManager(std::shared_ptr<const EngineClient> client,
                             MonitorLimits monitor_limits)
    : client_(std::move(client)), monitor_limits_(monitor_limits) {}

void DockerManager::follow_pages(PageGenerations& pages) const {
  pages.on_begin([monitored = monitored_](PageGeneration page) { monitored->let_go_before(page); });
}

asio::awaitable<Result<std::string>> DockerManager::ping() const {
  auto body = co_await client_->send(engine_request("GET", "/_ping"));
  if (!body) co_return fail("Docker is not running: " + body.error());
  co_return lossy_utf8(std::move(*body));
}

}  // namespace kelu::docker
