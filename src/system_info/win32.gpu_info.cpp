// The GPU list on Windows: DXGI adapters and nvml.dll.
#include "system_info/gpu_info.hpp"
#include "system_info/win32.dxgi_adapters.hpp"

namespace kelu {

std::vector<GpuInfo> get_all_gpu_info() { return list_gpus(dxgi_adapters(), "nvml.dll"); }

}  // namespace kelu
