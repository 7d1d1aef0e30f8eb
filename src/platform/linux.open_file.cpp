// Files opened by their paths on Linux, whose bytes are the names.
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/open_file.hpp"

namespace kelu {

Result<File> open_file(const std::string& path, FileAccess access) {
  std::FILE* file = nullptr;
  if (access == FileAccess::read) {
    file = std::fopen(path.c_str(), "rb");
  } else if (const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
             fd >= 0) {
    file = ::fdopen(fd, "wb");
    if (file == nullptr) ::close(fd);
  }
  if (file == nullptr) return fail("open " + path + ": " + std::strerror(errno));
  return File(file);
}

}  // namespace kelu
