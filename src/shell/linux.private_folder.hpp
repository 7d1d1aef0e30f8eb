// Folders that only the user who runs the program may enter. Any thread.

#pragma once

#include <filesystem>
#include <string_view>

#include "result.hpp"

namespace kelu {

// Makes `folder` (and the folders above it) when it is missing, as a folder that only the
// running user may read, write or enter, and checks that it is one: a real folder (not a link)
// of this user with no rights for anyone else. Fails with "Cannot create the {what} {folder}:
// {cause}", "Cannot read the {what} {folder}: {cause}" or "The {what} {folder} is not private
// to this user". Any thread.
Result<void> prepare_private_folder(const std::filesystem::path& folder, std::string_view what);

}  // namespace kelu
