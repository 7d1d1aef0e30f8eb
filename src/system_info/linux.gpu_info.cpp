// The GPU list on Linux: PCI display devices and libnvidia-ml.
#include "system_info/gpu_info.hpp"
#include "system_info/linux.pci_adapters.hpp"

namespace kelu {

std::vector<GpuInfo> get_all_gpu_info() {
  return list_gpus(pci_display_adapters("/sys", "/usr/share/misc/pci.ids"), "libnvidia-ml.so.1");
}

}  // namespace kelu
