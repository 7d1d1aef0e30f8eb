// The account page commands. Registered while the table is built; the bodies run on the command
// runtime.
#pragma once

#include "lib.hpp"
#include "settings.hpp"

namespace kelu {

// Adds the asynchronous commands `login_with_account` (jsonData, then envConfig) and
// `logout_account` (envConfig), which use the installation's signing keys and client
// identifier. Call while the table is built; the commands themselves run on the command
// runtime.
void add_account_commands(CommandTable& table, const Settings& settings);

}  // namespace kelu
