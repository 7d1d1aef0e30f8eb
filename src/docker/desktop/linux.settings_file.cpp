// The Linux side of the Docker Desktop settings edit: file reads, the settings folder, atomic
// replacement.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "docker/desktop/settings_file.hpp"
#include "platform/open_file.hpp"

namespace kelu::docker {
namespace {

std::string system_error(const std::string& what) { return what + ": " + std::strerror(errno); }

}  // namespace

// Docker Desktop for Linux keeps its settings in ~/.docker/desktop.
std::string docker_settings_folder(std::string_view home) {
  return std::string(home) + "/.docker/desktop/";
}

bool file_system_entry_exists(const std::string& path) {
  struct stat status {};
  return lstat(path.c_str(), &status) == 0;
}

Result<std::string> read_regular_file(const std::string& path) {
  struct stat status {};
  if (lstat(path.c_str(), &status) != 0) return fail(system_error("stat " + path));
  if (!S_ISREG(status.st_mode)) return fail(path + " is not a regular file");
  const auto file = open_file(path, FileAccess::read);
  if (!file) return fail(file.error());
  auto text = read_to_end(file->get());
  if (!text) return fail("read " + path + ": " + text.error());
  return text;
}

Result<void> replace_file(const std::string& path, const std::string& text) {
  struct stat status {};
  if (lstat(path.c_str(), &status) != 0) return fail(system_error("stat " + path));
  std::string temporary = path + ".XXXXXX";
  const int fd = mkstemp(temporary.data());
  if (fd < 0) return fail(system_error("create a temporary file"));
  bool written = fchmod(fd, status.st_mode & 07777) == 0;
  for (std::size_t done = 0; written && done < text.size();) {
    const ssize_t n = write(fd, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) continue;  // an interrupted write is retried
    written = n > 0;
    if (written) done += static_cast<std::size_t>(n);
  }
  written = written && fsync(fd) == 0;
  written = close(fd) == 0 && written;
  if (!written || rename(temporary.c_str(), path.c_str()) != 0) {
    const std::string error = system_error("write " + temporary);
    unlink(temporary.c_str());
    return fail(error);
  }
  return {};
}

}  // namespace kelu::docker
