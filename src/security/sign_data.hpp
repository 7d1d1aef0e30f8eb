// The request signature. Pure; any thread.
#pragma once

#include <string>
#include <string_view>

#include "result.hpp"
#include "settings.hpp"

namespace kelu {

// The request signature: HMAC-SHA256 of `data` under the key of (service type, environment),
// lower-case hex for "KELU_AI", padded base64 for "ACCOUNT". Fails with "Invalid service type"
// (checked first), "Invalid environment", or a text naming a pair whose key the deployment did
// not configure. Pure; any thread.
Result<std::string> generate_signature(const SigningKeys& keys, std::string_view environment,
                                       std::string_view service_type, std::string_view data);

}  // namespace kelu
