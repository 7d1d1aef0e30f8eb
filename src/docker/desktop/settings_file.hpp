// The platform side of the Docker Desktop settings edit. Any thread.
#pragma once

#include <string>
#include <string_view>

#include "result.hpp"

namespace kelu::docker {

// The platform side of the Docker Desktop settings edit. Any thread.

// The bytes of the regular file at `path` (not a link, folder or device), read whole with
// reading, writing and deletion left open to other programs; fails with the cause.
Result<std::string> read_regular_file(const std::string& path);

// Docker Desktop's settings folder under the home folder, ending in the path separator.
std::string docker_settings_folder(std::string_view home);

// Whether a file-system entry of any kind (a link not followed) whose metadata can be read is at
// `path`.
bool file_system_entry_exists(const std::string& path);

// Writes `text` whole to a new file in the folder of `path` and puts it in the place of `path`,
// keeping the permissions of `path`, so a crash never leaves a broken file; fails with the cause
// and leaves `path` as it was.
Result<void> replace_file(const std::string& path, const std::string& text);

}  // namespace kelu::docker
