// The overview's network text. Pure; any thread.
#pragma once

#include <string>
#include <vector>

namespace kelu {

// The overview's network text: the interface names without those containing "vEthernet" or
// "Npcap" (case-sensitive), sorted by their bytes and joined with ", "; "" when none is left.
// Any thread.
std::string network_type(std::vector<std::string> interface_names);

}  // namespace kelu
