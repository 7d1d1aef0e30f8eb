// Where a PCI device sits and what it is, as the system and the NVIDIA management library tell
// it. Pure; any thread.
#pragma once

#include <compare>
#include <cstdint>
#include <optional>
#include <string_view>

namespace kelu {

inline constexpr std::uint16_t kNvidiaVendorId = 0x10de;

// A device's place on the PCI buses. The domain is unknown where the system does not say it
// (Windows' device properties give bus, device and function only).
struct PciLocation {
  std::optional<std::uint32_t> domain;
  std::uint32_t bus = 0;
  std::uint32_t device = 0;
  std::uint32_t function = 0;

  bool operator==(const PciLocation&) const = default;
};

// Whether two places are one: bus, device and function equal, and the domains too where both
// are known.
bool same_pci_location(const PciLocation& a, const PciLocation& b);

// "domain:bus:device.function" in hexadecimal, as sysfs names its devices ("0000:01:00.0") and
// the NVIDIA management library its buses ("00000000:01:00.0"); nullopt for any other text.
std::optional<PciLocation> parse_pci_location(std::string_view text);

// The place that Windows' device properties give: the bus number, and the address with the
// device number in its high 16 bits and the function in its low 16 bits.
PciLocation pci_location_of_bus_and_address(std::uint32_t bus, std::uint32_t address);

// What a PCI device is: vendor and device id, and the subsystem with the subsystem's device id
// in its high 16 bits and the subsystem's vendor id in its low 16 bits (as PCI configuration
// space, DXGI and the NVIDIA management library all hold it).
struct PciIds {
  std::uint16_t vendor = 0;
  std::uint16_t device = 0;
  std::uint32_t subsystem = 0;

  bool operator==(const PciIds&) const = default;
};

}  // namespace kelu
