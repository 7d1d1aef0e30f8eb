// Files opened by their UTF-8 paths, the one way the native core opens a file to read or write
// it. Any thread; one thread at a time per open file.
#pragma once

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

#include "result.hpp"

namespace kelu {

struct FileCloser {
  void operator()(std::FILE* file) const { std::fclose(file); }
};
// An open file as a stream of bytes; closed when it goes.
using File = std::unique_ptr<std::FILE, FileCloser>;

enum class FileAccess {
  // An existing file, for reading; other programs may read, write, rename or delete it meanwhile.
  read,
  // A new file for writing (on Linux readable by its owner only); fails when the name exists.
  create_new,
};

// The file at `path` (UTF-8) opened for `access`. On Windows the path goes to the system as
// wide characters (the narrow API would read it in the system's code page, and a profile folder
// such as "Zoë" would not be found); on Linux its bytes are the name. Fails with
// "open {path}: {cause}". Any thread.
Result<File> open_file(const std::string& path, FileAccess access);

// What is left to read of `file`, or the system's description of a failed read. One thread at a
// time.
Result<std::string> read_to_end(std::FILE* file);

// A path as UTF-8 text, for open_file and for messages. Any thread.
std::string utf8_path(const std::filesystem::path& path);

}  // namespace kelu
