// Keeping the machine awake on Windows: the thread execution state.

#include <windows.h>

#include "start/keep_awake.hpp"

namespace kelu {

// ES_CONTINUOUS | ES_SYSTEM_REQUIRED | ES_DISPLAY_REQUIRED (0x80000003) for the calling thread,
// which lives as long as the process; the answer is not looked at.
void request_keep_awake() {
  (void)SetThreadExecutionState(ES_CONTINUOUS | ES_SYSTEM_REQUIRED | ES_DISPLAY_REQUIRED);
}

}  // namespace kelu
