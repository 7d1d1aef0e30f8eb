/*
 * Tests which network interface rows yield a usable name, using rows that start out valid and are
 * then spoiled in one respect.
 */
#include "system_info/interface_table.hpp"

#include <gtest/gtest.h>

namespace kelu {
namespace {

// Rows made with the same number share a GUID tail, which puts them in one group.
InterfaceRow row(std::uint8_t guid, std::u16string alias) {
  InterfaceRow r;
  r.guid_tail.fill(guid);
  r.alias = std::move(alias);
  r.has_link_speed = r.connected = r.has_hardware_address = true;
  return r;
}

// Both Bridge rows go because they share tail 3. The lone surrogate \xD800 has no UTF-8 form, so
// its row goes too, and the name Ethernet, held by two rows, is listed once.
TEST(InterfaceTableTest, UsableRowsOnlyAndSharedGuidsDroppedWhole) {
  std::vector<InterfaceRow> rows = {
      row(1, u"Ethernet"), row(2, u"Wi-Fi"),         row(3, u"Bridge A"),   row(3, u"Bridge B"),
      row(4, u"No speed"), row(5, u"Unplugged"),     row(6, u"No address"), row(7, u"Bad \xD800"),
      row(8, u"Ethernet"), row(10, u"\u00e9t\u00e9")};
  rows[4].has_link_speed = false;
  rows[5].connected = false;
  rows[6].has_hardware_address = false;
  // A row left out by the conditions does not count towards its group.
  InterfaceRow unplugged_twin = row(2, u"Wi-Fi twin");
  unplugged_twin.connected = false;
  rows.push_back(unplugged_twin);

  EXPECT_EQ(usable_interface_names(rows),
            (std::vector<std::string>{"Ethernet", "Wi-Fi", "\xC3\xA9t\xC3\xA9"}));
}

}  // namespace
}  // namespace kelu
