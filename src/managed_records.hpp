// Builds and registers the managed records that commands receive. Main thread.
#pragma once

#include "managed_state.hpp"
#include "result.hpp"
#include "settings.hpp"

namespace kelu {

// Builds and registers the records that commands receive by type, in this order: SystemInfo,
// PageGenerations (which the shell advances; the DockerManager's job container runs of a page
// that is gone are let go), DockerManager, StreamOffers, EnvConfig (for the environment
// "PRODUCTION"). Fails with the text of the record that cannot be built ("Failed to connect to
// Docker", "Invalid environment"). Main thread, once, before the first request.
Result<void> register_managed_records(ManagedState& state, const Settings& settings);

}  // namespace kelu
