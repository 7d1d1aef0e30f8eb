// The packaged-app test and its platform's answer for this program. Any thread.
#pragma once

#include <filesystem>
#include <optional>
#include <string_view>

namespace kelu {

// Whether an executable path lies in the Windows packaged-apps folder: the path, lower-cased,
// contains "\program files\windowsapps". Pure function.
bool is_packaged_app_path(std::string_view executable_path);

// Whether this program runs as a Windows packaged app; false when the executable's path cannot
// be read (and always on Linux, whose paths never hold that fragment). Any thread.
bool check_is_msix();

// The path of the running program's executable, as the system names it; nothing when it cannot
// be read. Any thread.
std::optional<std::filesystem::path> running_executable_path();

}  // namespace kelu
