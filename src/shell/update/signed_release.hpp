// What an update package's signature vouches for besides its bytes: the release it is. Pure
// functions; any thread.

#pragma once

#include <string_view>

#include "result.hpp"

namespace kelu {

// Checks that the signed trusted comment of an update package names the offered release. The
// comment is a list of "name:value" fields separated by tabs, in any order; it must hold
// "version:" with the offered version exactly as the manifest writes it and "platform:" with
// this program's platform key ("linux-x86_64"), each once; other fields (minisign's own
// "timestamp:" and "file:") do not matter. A package signed for an older version, for another
// platform or for no version in particular is refused, so an old signed package offered under a
// newer manifest never installs. Pure function; any thread.
Result<void> check_signed_release(std::string_view trusted_comment, std::string_view version,
                                  std::string_view platform);

}  // namespace kelu
