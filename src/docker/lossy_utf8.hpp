#pragma once

#include <string>
#include <string_view>

namespace kelu::docker {

// The text with every ill-formed UTF-8 sequence replaced by U+FFFD, one per maximal ill-formed
// subpart (the rule the page log bridge applies too). Pure; any thread.
std::string lossy_utf8(std::string_view text);

}  // namespace kelu::docker
