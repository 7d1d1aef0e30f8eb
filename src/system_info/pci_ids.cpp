// PCI device names looked up in the pci.ids database.
#include "system_info/pci_ids.hpp"

#include <cstdio>
#include <optional>
#include <string_view>
#include <vector>

#include "platform/open_file.hpp"

namespace kelu {
namespace {

std::string hex4(std::uint16_t id) {
  char text[5];
  std::snprintf(text, sizeof text, "%04x", id);
  return text;
}

// The rest of the line after `prefix`; nullopt when the line does not start with it.
std::optional<std::string> name_after(std::string_view line, std::string_view prefix) {
  if (!line.starts_with(prefix)) return std::nullopt;
  auto name = line.substr(prefix.size());
  if (name.ends_with('\r')) name.remove_suffix(1);
  return std::string(name);
}

// Calls `take` with every line of the file until it answers false.
template <typename Take>
void scan_lines(std::FILE* file, Take take) {
  std::vector<char> chunk(32768);
  std::string carried;  // the start of a line that continues in the next chunk
  while (const std::size_t n = std::fread(chunk.data(), 1, chunk.size(), file)) {
    std::string_view data(chunk.data(), n);
    for (std::size_t end; (end = data.find('\n')) != std::string_view::npos;
         data.remove_prefix(end + 1)) {
      bool more = false;
      if (carried.empty()) {
        more = take(data.substr(0, end));
      } else {
        carried.append(data.substr(0, end));
        more = take(std::string_view(carried));
        carried.clear();
      }
      if (!more) return;
    }
    carried.append(data);
  }
  if (!carried.empty()) take(std::string_view(carried));
}

}  // namespace

// The database lists each vendor as "vvvv  Name" at the start of a line, followed by its
// devices as "\tdddd  Name" (and their subsystems, indented twice); comments start with "#".
std::string pci_device_name(const std::string& pci_ids_file, std::uint16_t vendor,
                            std::uint16_t device) {
  const std::string vendor_prefix = hex4(vendor) + "  ";
  const std::string device_prefix = "\t" + hex4(device) + "  ";
  std::optional<std::string> vendor_name;
  std::optional<std::string> device_name;

  if (const auto file = open_file(pci_ids_file, FileAccess::read)) {
    scan_lines(file->get(), [&](std::string_view line) {
      if (!vendor_name) {
        vendor_name = name_after(line, vendor_prefix);
        return true;
      }
      if (!line.empty() && !line.starts_with('\t') && !line.starts_with('#')) return false;
      device_name = name_after(line, device_prefix);
      return !device_name;
    });
  }
  if (!vendor_name) return "Device " + hex4(vendor) + ":" + hex4(device);
  if (!device_name) return *vendor_name + " Device " + hex4(device);
  return *vendor_name + " " + *device_name;
}

}  // namespace kelu
