// The overview's reading of the Windows network interface table.
#include "system_info/interface_table.hpp"

#include <algorithm>
#include <map>

#include "platform/utf16_text.hpp"

namespace kelu {
namespace {

bool valid_utf16(std::u16string_view text) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char16_t unit = text[i];
    if (unit >= 0xD800 && unit <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
        text[i + 1] <= 0xDFFF) {
      ++i;
    } else if (unit >= 0xD800 && unit <= 0xDFFF) {
      return false;
    }
  }
  return true;
}

}  // namespace

std::vector<std::string> usable_interface_names(const std::vector<InterfaceRow>& rows) {
  std::vector<const InterfaceRow*> usable;
  std::map<std::array<std::uint8_t, 12>, int> group_sizes;
  for (const auto& row : rows) {
    if (!row.has_link_speed || !row.connected || !row.has_hardware_address) continue;
    usable.push_back(&row);
    ++group_sizes[row.guid_tail];
  }
  std::vector<std::string> names;
  for (const InterfaceRow* row : usable) {
    if (group_sizes[row->guid_tail] > 1 || !valid_utf16(row->alias)) continue;
    std::string name = utf8_from_utf16(row->alias);
    if (std::find(names.begin(), names.end(), name) == names.end()) names.push_back(name);
  }
  return names;
}

}  // namespace kelu
