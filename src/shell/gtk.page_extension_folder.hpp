// The page's web process module (page_extension/), built into the program, and the folder from
// which WebKit loads it. Any thread.

#pragma once

#include <filesystem>
#include <string_view>

#include "result.hpp"

namespace kelu {

// Writes the module that the program carries into "<the user's runtime folder>/<identifier>/
// page-extension/" (both folders made private to the user; the file replaced in one step, so a
// web process that starts meanwhile loads the old one or the new one, and left as it is when it
// already holds these bytes) and answers that folder.
// The program carries its module rather than installing it beside itself, so that the two
// always come from one build, an update included. Fails with the folder's or the file's failure
// text. Any thread.
Result<std::filesystem::path> write_page_extension(std::string_view identifier);

}  // namespace kelu
