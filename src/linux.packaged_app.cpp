#include <filesystem>
#include <system_error>

#include "packaged_app.hpp"

namespace kelu {

bool check_is_msix() {
  std::error_code error;
  const auto path = std::filesystem::read_symlink("/proc/self/exe", error);
  if (error) return false;
  return is_packaged_app_path(path.string());
}

}  // namespace kelu
