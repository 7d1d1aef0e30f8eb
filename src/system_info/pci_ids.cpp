#include "system_info/pci_ids.hpp"

#include <cstdio>

namespace kelu {
namespace {

std::string hex4(std::uint16_t id) {
  char text[5];
  std::snprintf(text, sizeof text, "%04x", id);
  return text;
}

// The rest of the line after `prefix`; empty when the line does not start with it.
std::string_view name_after(std::string_view line, std::string_view prefix) {
  if (!line.starts_with(prefix)) return {};
  auto name = line.substr(prefix.size());
  if (name.ends_with('\r')) name.remove_suffix(1);
  return name;
}

}  // namespace

// The database lists each vendor as "vvvv  Name" at the start of a line, followed by its
// devices as "\tdddd  Name" (and their subsystems, indented twice); comments start with "#".
std::string pci_device_name(std::string_view pci_ids, std::uint16_t vendor, std::uint16_t device) {
  const std::string vendor_prefix = hex4(vendor) + "  ";
  const std::string device_prefix = "\t" + hex4(device) + "  ";

  std::size_t at = pci_ids.starts_with(vendor_prefix) ? 0 : pci_ids.find("\n" + vendor_prefix);
  if (at == std::string_view::npos) return "Device " + hex4(vendor) + ":" + hex4(device);
  if (at != 0) ++at;

  std::string_view vendor_name;
  bool first = true;
  while (at < pci_ids.size()) {
    const std::size_t end = pci_ids.find('\n', at);
    const auto line = pci_ids.substr(at, end == std::string_view::npos ? end : end - at);
    at = end == std::string_view::npos ? pci_ids.size() : end + 1;
    if (first) {
      vendor_name = name_after(line, vendor_prefix);
      first = false;
      continue;
    }
    if (line.empty() || line.starts_with('#')) continue;
    if (!line.starts_with('\t')) break;  // the next vendor
    if (const auto name = name_after(line, device_prefix); !name.empty()) {
      return std::string(vendor_name) + " " + std::string(name);
    }
  }
  return std::string(vendor_name) + " Device " + hex4(device);
}

}  // namespace kelu
