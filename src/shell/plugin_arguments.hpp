// Reading the members of a plug-in call's arguments. Pure functions.

#pragma once

#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

#include "result.hpp"

namespace kelu {

// The members of a plug-in call's arguments. Each fails with "invalid args `{key}`: expected
// a string" (or "an integer") when the member is absent or of another type. Pure functions.
Result<std::string> text_argument(const nlohmann::json& arguments, std::string_view key);
Result<std::int64_t> integer_argument(const nlohmann::json& arguments, std::string_view key);

}  // namespace kelu
