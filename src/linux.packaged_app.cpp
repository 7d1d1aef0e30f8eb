// The running program's path on Linux.
#include <filesystem>
#include <system_error>

#include "packaged_app.hpp"

namespace kelu {

std::optional<std::filesystem::path> running_executable_path() {
  std::error_code error;
  auto path = std::filesystem::read_symlink("/proc/self/exe", error);
  if (error) return std::nullopt;
  return path;
}

}  // namespace kelu
