// The GPU list and device identifier page commands. Registered while the table is built.
#pragma once

#include "lib.hpp"

namespace kelu {

// Registers get_all_gpu_info and get_device_uuid. The GPU listing runs off the main thread, on a
// thread of its own that the table keeps (the page polls it every second and a library start can
// be slow); the device identifier runs inline. get_system_overview is registered by
// add_system_overview_command (system_overview_command.hpp). Runs while the table is built.
void add_system_info_commands(CommandTable& table);

}  // namespace kelu
