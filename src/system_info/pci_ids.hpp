#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace kelu {

// The name of a PCI device from the text of a pci.ids database: "{vendor} {device}", else
// "{vendor} Device {dddd}" when only the vendor is listed, else "Device {vvvv}:{dddd}" (ids in
// lower-case hexadecimal). Any thread.
std::string pci_device_name(std::string_view pci_ids, std::uint16_t vendor, std::uint16_t device);

}  // namespace kelu
