// The edit of Docker Desktop's settings file. Any thread.
#pragma once

#include <string>

#include "result.hpp"

namespace kelu::docker {

// Sets "openUIOnStartupDisabled" to true in Docker Desktop's settings file and rewrites it:
// pretty JSON (two-space indent), members in ascending byte order of their keys, no final line
// break. A missing, unreadable or odd file (not a regular file, not UTF-8, a byte-order mark,
// not JSON, not an object) is left as it is and the edit fails with the cause. The new text
// goes to a temporary file in the same folder, which is renamed over the original (keeping
// its permissions), so a crash never leaves a broken file. Any thread; not locked against
// Docker Desktop writing the file at the same time.
Result<void> configure_docker_settings(const std::string& path);

}  // namespace kelu::docker
