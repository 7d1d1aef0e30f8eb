// The keep-awake request of the process start. Main thread only, once.

#pragma once

namespace kelu {

// Asks the system to keep the machine awake and the display on while the process lives: on
// Linux a logind "sleep:idle" block inhibitor and a screen-saver inhibition over D-Bus, whose
// requests complete on the main loop; on Windows the thread execution state, which lasts as
// long as the calling thread. Every failure (no bus, no service) is ignored. Main thread only,
// once.
void request_keep_awake();

}  // namespace kelu
