// PCI places: their text forms and how two of them compare.
#include "system_info/pci_device.hpp"

#include <charconv>

namespace kelu {
namespace {

// A hexadecimal field of at most `digits` digits ending where `text` ends or at `separator`; the
// field and the separator are taken off `text`.
std::optional<std::uint32_t> take_hex(std::string_view& text, std::size_t digits, char separator) {
  const std::size_t end = separator == '\0' ? text.size() : text.find(separator);
  if (end == std::string_view::npos || end == 0 || end > digits) return std::nullopt;
  std::uint32_t value = 0;
  const auto [stop, error] = std::from_chars(text.data(), text.data() + end, value, 16);
  if (error != std::errc() || stop != text.data() + end) return std::nullopt;
  text.remove_prefix(separator == '\0' ? end : end + 1);
  return value;
}

}  // namespace

bool same_pci_location(const PciLocation& a, const PciLocation& b) {
  if (a.domain && b.domain && *a.domain != *b.domain) return false;
  return a.bus == b.bus && a.device == b.device && a.function == b.function;
}

std::optional<PciLocation> parse_pci_location(std::string_view text) {
  const auto domain = take_hex(text, 8, ':');
  const auto bus = domain ? take_hex(text, 2, ':') : std::nullopt;
  const auto device = bus ? take_hex(text, 2, '.') : std::nullopt;
  const auto function = device ? take_hex(text, 1, '\0') : std::nullopt;
  if (!function) return std::nullopt;
  return PciLocation{*domain, *bus, *device, *function};
}

PciLocation pci_location_of_bus_and_address(std::uint32_t bus, std::uint32_t address) {
  return PciLocation{std::nullopt, bus, address >> 16, address & 0xffff};
}

}  // namespace kelu
