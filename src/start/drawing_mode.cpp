// The rule that chooses CPU painting.

#include "start/drawing_mode.hpp"

#include <algorithm>
#include <sstream>

namespace kelu {
namespace {

bool is_software_device(const std::string& extensions) {
  std::istringstream words(extensions);
  std::string word;
  while (words >> word) {
    if (word == "EGL_MESA_device_software") return true;
  }
  return false;
}

}  // namespace

bool paints_on_cpu(const EnvironmentLookup& environment,
                   const std::optional<std::vector<std::string>>& devices) {
  const bool user_chose =
      std::any_of(webkit_drawing_variables.begin(), webkit_drawing_variables.end(),
                  [&](std::string_view name) { return environment(name).has_value(); });
  if (user_chose) return false;
  const auto forced = environment(mesa_software_variable);
  if (forced && !forced->empty() && *forced != "0") return true;
  if (!devices) return false;
  return std::all_of(devices->begin(), devices->end(), is_software_device);
}

}  // namespace kelu
