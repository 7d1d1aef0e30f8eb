// Describes a JSON value of the wrong type for a reader's fault text. Pure; any thread.
#pragma once

#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

namespace kelu {

// The reader's description of a value of the wrong JSON type, for example
// "invalid type: null, expected a string" or "invalid type: string \"yes\", expected a boolean".
// `expected` names what was wanted: "a string", "a boolean", "a sequence".
std::string json_type_fault(const nlohmann::json& value, std::string_view expected);

}  // namespace kelu
