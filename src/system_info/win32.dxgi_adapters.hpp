// The graphics adapters that DXGI enumerates. Windows builds only; any thread.
#pragma once

#include <vector>

#include "system_info/gpu_info.hpp"

namespace kelu {

// The graphics adapters that DXGI enumerates, in its order: COM is initialised on the calling
// thread for the multithreaded model (an earlier initialisation in another model is left as it
// is), the name is the adapter description without its trailing NULs, the memory its dedicated
// video memory, the ids DXGI's; an NVIDIA adapter's PCI place where the system's device list
// holds it (a PCI device whose display-adapter interface belongs to the adapter's LUID). Empty when
// the factory cannot be created; the first adapter that cannot be had ends the list. Windows builds
// only; any thread.
std::vector<GraphicsAdapter> dxgi_adapters();

}  // namespace kelu
