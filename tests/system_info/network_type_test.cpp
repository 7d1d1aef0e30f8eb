#include "system_info/network_type.hpp"

#include <gtest/gtest.h>

namespace kelu {
namespace {

TEST(NetworkTypeTest, FiltersSortsAndJoins) {
  const struct {
    std::vector<std::string> names;
    std::string expected;
  } cases[] = {
      {{"Wi-Fi", "vEthernet (WSL)", "Npcap Loopback Adapter", "Ethernet"}, "Ethernet, Wi-Fi"},
      {{}, ""},
      {{"vEthernet (Default Switch)", "Npcap"}, ""},
      // Case-sensitive filter; byte order: capitals before small letters, a prefix first, and
      // UTF-8 bytes after ASCII.
      {{"vethernet", "npcap", "Ethernet 2", "Ethernet", "\xC3\x89thernet", "eth0"},
       "Ethernet, Ethernet 2, eth0, npcap, vethernet, \xC3\x89thernet"},
      {{"My vEthernet copy", "Npcap2", "x"}, "x"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(network_type(c.names), c.expected);
  }
}

}  // namespace
}  // namespace kelu
