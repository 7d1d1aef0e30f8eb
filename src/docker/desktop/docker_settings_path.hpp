// Where Docker Desktop keeps its settings file. Any thread.
#pragma once

#include <string>
#include <string_view>

namespace kelu {

// Where Docker Desktop keeps its settings: "settings.json" in its settings folder under the
// user's home folder when such an entry exists (of any kind), else "settings-store.json" in
// that folder, whether or not it exists.
std::string docker_settings_path(std::string_view home);

}  // namespace kelu
