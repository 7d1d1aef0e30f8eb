#include <windows.h>

#include <string>

#include "packaged_app.hpp"
#include "win32.text.hpp"

namespace kelu {

// The executable's path from GetModuleFileNameW, its buffer grown while the path does not fit.
bool check_is_msix() {
  std::wstring path(MAX_PATH, L'\0');
  while (true) {
    const DWORD length = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
    if (length == 0) return false;
    if (length < path.size()) {
      path.resize(length);
      break;
    }
    if (path.size() >= 32768) return false;
    path.resize(path.size() * 2);
  }
  return is_packaged_app_path(win32::narrow(path));
}

}  // namespace kelu
