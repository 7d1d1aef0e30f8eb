// Folders private to the running user, made with mkdir and checked with lstat.

#include "shell/linux.private_folder.hpp"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

namespace kelu {

Result<void> prepare_private_folder(const std::filesystem::path& folder, std::string_view what) {
  const std::string named = std::string(what) + " " + folder.string();
  std::error_code ignored;
  std::filesystem::create_directories(folder.parent_path(), ignored);
  if (mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) {
    return fail("Cannot create the " + named + ": " + std::strerror(errno));
  }
  struct stat info {};
  if (lstat(folder.c_str(), &info) != 0) {
    return fail("Cannot read the " + named + ": " + std::strerror(errno));
  }
  if (!S_ISDIR(info.st_mode) || info.st_uid != geteuid() || (info.st_mode & 077) != 0) {
    return fail("The " + named + " is not private to this user");
  }
  return {};
}

}  // namespace kelu
