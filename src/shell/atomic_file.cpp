// Replacing a file in one step: a new file beside it, flushed, then renamed over it.

#include "shell/atomic_file.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace kelu {
namespace {

Error system_error(const std::string& what) { return fail(what + ": " + std::strerror(errno)); }

Result<void> write_all(int fd, std::span<const char> bytes) {
  while (!bytes.empty()) {
    const ssize_t written = ::write(fd, bytes.data(), bytes.size());
    if (written < 0) {
      if (errno == EINTR) continue;
      return system_error("cannot write the new file");
    }
    bytes = bytes.subspan(static_cast<std::size_t>(written));
  }
  return {};
}

}  // namespace

Result<void> replace_file_atomically(const std::filesystem::path& target,
                                     std::span<const char> bytes, mode_t mode) {
  const auto folder =
      target.parent_path().empty() ? std::filesystem::path(".") : target.parent_path();
  std::string name = (folder / ("." + target.filename().string() + ".new-XXXXXX")).string();
  const int fd = ::mkostemp(name.data(), O_CLOEXEC);
  if (fd < 0) return system_error("cannot create a file in " + folder.string());

  Result<void> done = write_all(fd, bytes);
  if (done && ::fchmod(fd, mode) != 0) done = system_error("cannot set the new file's mode");
  if (done && ::fsync(fd) != 0) done = system_error("cannot flush the new file");
  if (::close(fd) != 0 && done) done = system_error("cannot close the new file");
  if (done && ::rename(name.c_str(), target.c_str()) != 0) {
    done = system_error("cannot replace " + target.string());
  }
  if (!done) {
    ::unlink(name.c_str());
    return done;
  }
  // The rename itself reaches the disk with the folder.
  if (const int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); dir >= 0) {
    ::fsync(dir);
    ::close(dir);
  }
  return {};
}

}  // namespace kelu
