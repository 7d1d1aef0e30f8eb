// Shared libraries on Windows, through LoadLibraryExW.
#include <windows.h>

#include "platform/shared_library.hpp"
#include "platform/win32.text.hpp"

namespace kelu {

// A bare name is looked up in the system folder only, never in the program's or the working
// folder, so a library planted beside the program is not loaded in its place.
std::unique_ptr<SharedLibrary> SharedLibrary::open(const std::string& name) {
  DWORD previous_mode = 0;
  const BOOL mode_set = SetThreadErrorMode(SEM_FAILCRITICALERRORS, &previous_mode);
  HMODULE module = LoadLibraryExW(win32::wide(name).c_str(), nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
  if (mode_set) SetThreadErrorMode(previous_mode, nullptr);
  if (module == nullptr) return nullptr;
  return std::unique_ptr<SharedLibrary>(new SharedLibrary(module));
}

SharedLibrary::~SharedLibrary() { FreeLibrary(static_cast<HMODULE>(handle_)); }

void* SharedLibrary::symbol(const char* name) const {
  return reinterpret_cast<void*>(GetProcAddress(static_cast<HMODULE>(handle_), name));
}

}  // namespace kelu
