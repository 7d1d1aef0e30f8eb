// Whether an executable path lies in the Windows packaged-apps folder.
#include "packaged_app.hpp"

#include <filesystem>
#include <string>

namespace kelu {

bool is_packaged_app_path(std::string_view executable_path) {
  // Full Unicode lower-casing decides the same as ASCII lower-casing of the bytes here: no
  // character outside ASCII lower-cases to one of the fragment's letters alone (U+0130 becomes
  // "i" plus a combining dot), and the bytes of a UTF-8 sequence or of invalid UTF-8 (U+FFFD)
  // are never ASCII.
  std::string lowered(executable_path);
  for (char& c : lowered) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return lowered.find("\\program files\\windowsapps") != std::string::npos;
}

bool check_is_msix() {
  const auto path = running_executable_path();
  if (!path) return false;
  // As UTF-8 on every platform (a Windows path's native form is UTF-16).
  const std::u8string text = path->u8string();
  return is_packaged_app_path(std::string(text.begin(), text.end()));
}

}  // namespace kelu
