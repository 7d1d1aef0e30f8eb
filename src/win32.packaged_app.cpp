// Whether this program runs from the Windows packaged-apps folder.
#include <windows.h>

#include <string>

#include "packaged_app.hpp"

namespace kelu {

// GetModuleFileNameW, its buffer grown while the path does not fit.
std::optional<std::filesystem::path> running_executable_path() {
  std::wstring path(MAX_PATH, L'\0');
  while (true) {
    const DWORD length = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
    if (length == 0) return std::nullopt;
    if (length < path.size()) {
      path.resize(length);
      return std::filesystem::path(path);
    }
    if (path.size() >= 32768) return std::nullopt;
    path.resize(path.size() * 2);
  }
}

}  // namespace kelu
