#include "managed_records.hpp"

#include <memory>

#include "config.hpp"

namespace kelu {

Result<void> register_managed_records(ManagedState& state, const Settings& settings) {
  // SystemInfo and DockerManager are registered here, ahead of EnvConfig, by their areas.
  auto config = EnvConfig::create("PRODUCTION", settings.env);
  if (!config) return std::move(config).take_error();
  state.manage(std::make_shared<EnvConfig>(std::move(*config)));
  return {};
}

}  // namespace kelu
