// The Windows system probe's lists. Windows builds only; any thread.
#pragma once

#include <vector>

#include "system_info/docker_data_location.hpp"
#include "system_info/interface_table.hpp"
#include "system_info/system_probe.hpp"

namespace kelu {

// The Windows probe's lists, read afresh on every call. Windows builds only; any thread.

// One entry per mount point (drive root or mounted folder) of every fixed or removable volume
// whose volume information can be read, volumes in the system's order and each volume's mount
// points in the order it gives them; the free bytes are the volume's total free bytes.
std::vector<DiskFigures> volume_disks();

// The rows of the system interface table; empty when it cannot be read.
std::vector<InterfaceRow> interface_table();

}  // namespace kelu
