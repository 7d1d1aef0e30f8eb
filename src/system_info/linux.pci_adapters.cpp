// PCI display-class devices from sysfs, named from pci.ids.
#include "system_info/linux.pci_adapters.hpp"

#include <algorithm>
#include <charconv>
#include <filesystem>
#include <optional>
#include <system_error>
#include <tuple>

#include "platform/read_text_file.hpp"
#include "system_info/pci_ids.hpp"

namespace kelu {
namespace {

// A number as sysfs writes it: decimal, or hexadecimal after "0x".
std::optional<std::uint64_t> sysfs_number(const std::filesystem::path& file) {
  const auto text = read_text_file(file.string());
  if (!text) return std::nullopt;
  std::string_view digits(*text);
  int base = 10;
  if (digits.starts_with("0x")) {
    digits.remove_prefix(2);
    base = 16;
  }
  std::uint64_t number = 0;
  const auto [end, error] =
      std::from_chars(digits.data(), digits.data() + digits.size(), number, base);
  if (error != std::errc() || end == digits.data()) return std::nullopt;
  return number;
}

std::uint16_t sysfs_id(const std::filesystem::path& file) {
  return static_cast<std::uint16_t>(sysfs_number(file).value_or(0));
}

auto sort_key(const PciLocation& location) {
  return std::tuple(location.domain.value_or(0), location.bus, location.device, location.function);
}

}  // namespace

std::vector<GraphicsAdapter> pci_display_adapters(const std::string& sys_root,
                                                  const std::string& pci_ids_file) {
  struct Found {
    PciLocation location;
    std::filesystem::path dir;
  };
  std::vector<Found> found;
  std::error_code error;
  for (const auto& entry :
       std::filesystem::directory_iterator(sys_root + "/bus/pci/devices", error)) {
    const auto location = parse_pci_location(entry.path().filename().string());
    const auto device_class = sysfs_number(entry.path() / "class");
    if (location && device_class && (*device_class >> 16) == 0x03) {
      found.push_back({*location, entry.path()});
    }
  }
  std::sort(found.begin(), found.end(), [](const Found& a, const Found& b) {
    return sort_key(a.location) < sort_key(b.location);
  });

  std::vector<GraphicsAdapter> adapters;
  for (const auto& [location, dir] : found) {
    const PciIds ids{sysfs_id(dir / "vendor"), sysfs_id(dir / "device"),
                     static_cast<std::uint32_t>(sysfs_id(dir / "subsystem_device")) << 16 |
                         sysfs_id(dir / "subsystem_vendor")};
    adapters.push_back({pci_device_name(pci_ids_file, ids.vendor, ids.device),
                        sysfs_number(dir / "mem_info_vram_total").value_or(0), location, ids});
  }
  return adapters;
}

}  // namespace kelu
