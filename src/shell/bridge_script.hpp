// The page's side of the command bridge: the script that defines the bridge and the scripts
// that deliver events. Pure functions.

#pragma once

#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

namespace kelu {

// The name of the script message handler that carries page calls.
inline constexpr std::string_view bridge_handler_name = "kelu_ipc";

// The page script that defines `window.__KELU_IPC__` = { invoke(cmd, args), listen(event,
// handler), takeBytes(stream) } over the message handler, carrying `invoke_key` in every call.
// takeBytes resolves with the Uint8Array of the stream that a command's answer offered by that
// name (through the "bytes" plug-in) or rejects with the failure's text. Injected into the top
// frame of the application's origin only. Pure function.
std::string bridge_script(std::string_view invoke_key);

// The script that delivers one event to the page's listeners ({ event, payload }). Pure function.
std::string event_script(std::string_view event, const nlohmann::json& payload);

}  // namespace kelu
