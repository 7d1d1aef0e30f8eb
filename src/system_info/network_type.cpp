// The overview's network text from the interface names.
#include "system_info/network_type.hpp"

#include <algorithm>

namespace kelu {

std::string network_type(std::vector<std::string> interface_names) {
  std::erase_if(interface_names, [](const std::string& name) {
    return name.find("vEthernet") != std::string::npos || name.find("Npcap") != std::string::npos;
  });
  // std::string compares as unsigned bytes, and a prefix sorts before the longer name.
  std::sort(interface_names.begin(), interface_names.end());
  std::string joined;
  for (std::size_t i = 0; i < interface_names.size(); ++i) {
    if (i > 0) joined += ", ";
    joined += interface_names[i];
  }
  return joined;
}

}  // namespace kelu
