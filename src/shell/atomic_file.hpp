// Replacing a file in one step, for the services that write the program's files.
// Any thread.

#pragma once

#include <sys/types.h>

#include <filesystem>
#include <span>
#include <string>

#include "result.hpp"

namespace kelu {

// Writes `bytes` to a new file beside `target` (same folder, a name no one can guess), flushes
// it to disk with permissions `mode`, and renames it over `target` in one step: readers see the
// old file or the new one, never a part. On failure `target` is untouched and the new file is
// removed; the error is the cause ("{what}: {system message}"). Any thread.
Result<void> replace_file_atomically(const std::filesystem::path& target,
                                     std::span<const char> bytes, mode_t mode);

}  // namespace kelu
