#pragma once

#include <future>
#include <memory>
#include <string>

#include "lib.hpp"

namespace kelu::testing {

// Dispatches one page call; the future gives its answer as text: the JSON answer, or "error: "
// followed by the rejection text. The name must be a command of the dispatcher's table.
std::future<std::string> start_command(Dispatcher& dispatcher, std::string name,
                                       CommandArguments arguments = nlohmann::json::object(),
                                       std::shared_ptr<AppHandle> app = nullptr);

// The same, waiting up to 10 s for the answer ("no answer" when none came).
std::string call_command(Dispatcher& dispatcher, std::string name,
                         CommandArguments arguments = nlohmann::json::object(),
                         std::shared_ptr<AppHandle> app = nullptr);

}  // namespace kelu::testing
