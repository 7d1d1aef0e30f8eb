// Reads a whole file as bytes. Any thread.
#pragma once

#include <optional>
#include <string>

namespace kelu {

// The whole content of a file as bytes, or nullopt when it cannot be opened or read. Works for
// files whose size is not known in advance (/proc, /sys). Any thread.
std::optional<std::string> read_text_file(const std::string& path);

}  // namespace kelu
