#pragma once

namespace kelu {

// Asks the system to keep the machine awake and the display on while the process lives: a
// logind "sleep:idle" block inhibitor and a screen-saver inhibition over D-Bus. The requests
// complete on the main loop; every failure (no bus, no service) is ignored. Main thread only,
// once.
void request_keep_awake();

}  // namespace kelu
