// The PCI display-class devices of this machine. Linux builds only; any thread.
#pragma once

#include <string>
#include <vector>

#include "system_info/gpu_info.hpp"

namespace kelu {

// The PCI display-class devices under `sys_root`/bus/pci/devices in PCI address order, named from
// the pci.ids database `pci_ids_file`, with the video memory that the driver reports (0 where it
// reports none), their PCI place and their ids. Any thread.
std::vector<GraphicsAdapter> pci_display_adapters(const std::string& sys_root,
                                                  const std::string& pci_ids_file);

}  // namespace kelu
