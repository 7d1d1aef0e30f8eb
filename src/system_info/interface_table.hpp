// The Windows network interface table as the overview reads it. Pure; any thread.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace kelu {

// A row of the Windows network interface table, as much of it as the overview reads.
struct InterfaceRow {
  // The interface GUID without its first 32 bits.
  std::array<std::uint8_t, 12> guid_tail{};
  // The friendly name Windows shows for the connection.
  std::u16string alias;
  bool has_link_speed = false;  // a non-zero transmit or receive speed
  bool connected = false;       // a media state other than disconnected
  bool has_hardware_address = false;
};

// The names of the usable interfaces: rows with a link speed, connected and with a hardware
// address, grouped by their GUID tail, every group of two or more rows dropped whole, each
// remaining row named by its alias (a row whose alias is not valid UTF-16 is skipped), each
// name once. Pure; any thread.
std::vector<std::string> usable_interface_names(const std::vector<InterfaceRow>& rows);

}  // namespace kelu
