#include "packaged_app.hpp"

#include <filesystem>
#include <string>
#include <system_error>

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
  return path && is_packaged_app_path(path->string());
}

std::optional<std::filesystem::path> running_executable_path() {
  std::error_code error;
  auto path = std::filesystem::read_symlink("/proc/self/exe", error);
  if (error) return std::nullopt;
  return path;
}

}  // namespace kelu
