// The user's home folder. Any thread.
#pragma once

#include <string>

#include "result.hpp"

namespace kelu {

// The user's home folder, or the error text "unknown path" when there is none. Any thread.
Result<std::string> home_folder();

}  // namespace kelu
