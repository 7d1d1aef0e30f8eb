// The update package: the program taken out of its archive and installed in its place.
// Any thread.

#pragma once

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "result.hpp"

namespace kelu {

// An update package for Linux is a tar archive (compressed or not) that holds the new program
// as a regular file named after the installed executable, at its top level.

// The bytes of the regular file `name` ("name" or "./name") in the package. Pure function.
Result<std::vector<char>> program_from_package(std::span<const std::uint8_t> package,
                                               std::string_view name);

// Replaces `executable` with the program of a package whose signature has been verified: the
// new file is written beside it with the old file's permissions and renamed over it in one
// step. On failure the installed program is untouched. Any thread.
Result<void> install_update_package(std::span<const std::uint8_t> verified_package,
                                    const std::filesystem::path& executable);

}  // namespace kelu
