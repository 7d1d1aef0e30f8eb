// The home folder on Windows: the profile known folder.
#include <windows.h>
// The known folder declarations need windows.h first.
#include <knownfolders.h>
#include <shlobj.h>

#include "platform/home_folder.hpp"
#include "platform/win32.text.hpp"

namespace kelu {

// The known folder FOLDERID_Profile (no flags, no access token).
Result<std::string> home_folder() {
  PWSTR path = nullptr;
  const HRESULT found = SHGetKnownFolderPath(FOLDERID_Profile, 0, nullptr, &path);
  std::string text = SUCCEEDED(found) && path != nullptr ? win32::narrow(path) : "";
  CoTaskMemFree(path);
  if (text.empty()) return fail("unknown path");
  return text;
}

}  // namespace kelu
