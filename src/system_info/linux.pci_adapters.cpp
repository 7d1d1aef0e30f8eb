// PCI display-class devices from sysfs, named from pci.ids.
#include "system_info/linux.pci_adapters.hpp"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <system_error>

#include "platform/read_text_file.hpp"
#include "system_info/pci_ids.hpp"

namespace kelu {
namespace {

// A number as sysfs writes it: decimal, or hexadecimal after "0x".
std::optional<std::uint64_t> sysfs_number(const std::string& file) {
  const auto text = read_text_file(file);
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

// domain, bus, device, function of a "dddd:bb:dd.f" address; nullopt for other names.
std::optional<std::array<unsigned, 4>> pci_address(const std::string& name) {
  std::array<unsigned, 4> parts{};
  char end = 0;
  if (std::sscanf(name.c_str(), "%x:%x:%x.%x%c", &parts[0], &parts[1], &parts[2], &parts[3],
                  &end) != 4) {
    return std::nullopt;
  }
  return parts;
}

}  // namespace

std::vector<GraphicsAdapter> pci_display_adapters(const std::string& sys_root,
                                                  const std::string& pci_ids_file) {
  struct Found {
    std::array<unsigned, 4> address;
    std::filesystem::path dir;
  };
  std::vector<Found> found;
  std::error_code error;
  for (const auto& entry :
       std::filesystem::directory_iterator(sys_root + "/bus/pci/devices", error)) {
    const auto address = pci_address(entry.path().filename().string());
    const auto device_class = sysfs_number(entry.path() / "class");
    if (address && device_class && (*device_class >> 16) == 0x03) {
      found.push_back({*address, entry.path()});
    }
  }
  std::sort(found.begin(), found.end(),
            [](const Found& a, const Found& b) { return a.address < b.address; });

  std::vector<GraphicsAdapter> adapters;
  for (const auto& [address, dir] : found) {
    const auto vendor = static_cast<std::uint16_t>(sysfs_number(dir / "vendor").value_or(0));
    const auto device = static_cast<std::uint16_t>(sysfs_number(dir / "device").value_or(0));
    adapters.push_back({pci_device_name(pci_ids_file, vendor, device),
                        sysfs_number(dir / "mem_info_vram_total").value_or(0),
                        dir.filename().string()});
  }
  return adapters;
}

}  // namespace kelu
