// Builds the managed records that commands receive.
#include "managed_records.hpp"

#include <memory>

#include "config.hpp"
#include "docker/docker_manager.hpp"
#include "page_generations.hpp"
#include "stream_offers.hpp"
#include "system_info/system_info.hpp"

namespace kelu {

Result<void> register_managed_records(ManagedState& state, const Settings& settings) {
  state.manage(std::make_shared<SystemInfo>(make_system_probe()));

  // Prepares the client only: the engine is not contacted, so the program starts without Docker.
  auto docker = docker::DockerManager::create();
  if (!docker) return std::move(docker).take_error();
  // The shell begins a page generation whenever its page goes; the job container runs of the
  // pages that are gone are let go.
  auto pages = std::make_shared<PageGenerations>();
  docker->follow_pages(*pages);
  state.manage(pages);
  state.manage(std::make_shared<docker::DockerManager>(std::move(*docker)));
  state.manage(std::make_shared<StreamOffers>());

  auto config = EnvConfig::create("PRODUCTION", settings.env);
  if (!config) return std::move(config).take_error();
  state.manage(std::make_shared<EnvConfig>(std::move(*config)));
  return {};
}

}  // namespace kelu
