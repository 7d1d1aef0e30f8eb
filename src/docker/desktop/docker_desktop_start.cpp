// Configures and starts Docker Desktop, then waits for the engine to answer.
#include "docker/desktop/docker_desktop_start.hpp"

#include "docker/desktop/docker_desktop_settings.hpp"
#include "docker/desktop/docker_settings_path.hpp"
#include "docker/page_push.hpp"

namespace kelu::docker {

namespace asio = boost::asio;

asio::awaitable<Result<void>> config_and_start(std::shared_ptr<AppHandle> app,
                                               const DockerManager& manager,
                                               const DockerDesktop& desktop,
                                               Result<std::string> home) {
  co_await push_log(app, "[Docker] Configuring and starting Docker...");
  if (!home) co_return fail("Failed to get home directory: " + home.error());
  (void)configure_docker_settings(docker_settings_path(*home));  // failures are silent

  const bool running = (co_await manager.ping()).ok();
  co_await push_log(app,
                    std::string("[Docker] Docker is running: ") + (running ? "true" : "false"));
  if (running) co_return Result<void>();

  co_await push_log(app, "[Docker] Starting Docker...");
  auto started = desktop.start();
  if (!started) {
    const std::string text = "[Docker] Failed to start Docker: " + started.error();
    co_await push_log(app, text);
    co_return fail(text);
  }
  co_await push_log(app, "[Docker] Docker started successfully.");
  co_return Result<void>();
}

}  // namespace kelu::docker
