#include "system_info/pci_device.hpp"

#include <gtest/gtest.h>

namespace kelu {
namespace {

TEST(PciDeviceTest, PlacesReadFromTheirText) {
  const struct {
    const char* text;
    std::optional<PciLocation> place;
  } cases[] = {
      {"0000:01:00.0", PciLocation{0, 1, 0, 0}},
      {"00000000:01:00.0", PciLocation{0, 1, 0, 0}},  // the NVIDIA library's eight digits
      {"10000:e1:1F.7", PciLocation{0x10000, 0xe1, 0x1f, 7}},
      {"0:0:0.0", PciLocation{0, 0, 0, 0}},
      {"000000000:01:00.0", std::nullopt},
      {"0000:001:00.0", std::nullopt},
      {"0000:01:000.0", std::nullopt},
      {"0000:01:00.10", std::nullopt},
      {"0000:01:00", std::nullopt},
      {"0000:01:00.0 ", std::nullopt},
      {"0000:0g:00.0", std::nullopt},
      {"0000::00.0", std::nullopt},
      {"-1:01:00.0", std::nullopt},
      {"", std::nullopt},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(parse_pci_location(c.text), c.place) << c.text;
  }
}

TEST(PciDeviceTest, PlacesFromBusAndAddressAndHowTheyCompare) {
  EXPECT_EQ(pci_location_of_bus_and_address(0x41, 0x00030002),
            (PciLocation{std::nullopt, 0x41, 3, 2}));
  const PciLocation windows{std::nullopt, 1, 0, 0};
  EXPECT_TRUE(same_pci_location(windows, PciLocation{0, 1, 0, 0}));
  EXPECT_TRUE(same_pci_location(PciLocation{7, 1, 0, 0}, windows));
  EXPECT_FALSE(same_pci_location(PciLocation{7, 1, 0, 0}, PciLocation{0, 1, 0, 0}));
  for (const PciLocation& other :
       {PciLocation{0, 2, 0, 0}, PciLocation{0, 1, 1, 0}, PciLocation{0, 1, 0, 1}}) {
    EXPECT_FALSE(same_pci_location(windows, other));
  }
}

}  // namespace
}  // namespace kelu
