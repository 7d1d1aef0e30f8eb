// PCI device names from the pci.ids database. Any thread.
#pragma once

#include <cstdint>
#include <string>

namespace kelu {

// The name of a PCI device from the pci.ids database file: "{vendor} {device}", else
// "{vendor} Device {dddd}" when the vendor lists no such device, else "Device {vvvv}:{dddd}"
// (also when the file cannot be read); ids in lower-case hexadecimal. The file is read in small
// chunks and only up to the device's line, so no copy of the database is made. Any thread.
std::string pci_device_name(const std::string& pci_ids_file, std::uint16_t vendor,
                            std::uint16_t device);

}  // namespace kelu
