// The deep link a launch carries: its URL of one of the application's schemes. Pure function.

#pragma once

#include <optional>
#include <string>
#include <vector>

namespace kelu {

// The deep link a later launch carries: its arguments (the executable first) are exactly the
// executable and one URL whose scheme, as the URL parser gives it (lower-cased), is one of
// `schemes`. Anything else carries none. Answers the URL as the parser writes it. Pure function.
std::optional<std::string> deep_link_of(const std::vector<std::string>& arguments,
                                        const std::vector<std::string>& schemes);

}  // namespace kelu
