// The command entry: the invoke key and origin checks, then a plug-in service or the dispatcher.

#include "shell/command_entry.hpp"

#include "shell/invoke_key.hpp"

namespace kelu {
namespace {

using nlohmann::json;

struct BridgeCall {
  std::string command;
  CommandArguments arguments;
};

// The call in a bridge message, when the message is one and carries the key.
std::optional<BridgeCall> read_call(std::string_view message, std::string_view invoke_key) {
  const json value = json::parse(message, nullptr, false);
  if (!value.is_object()) return std::nullopt;
  const auto key = value.find("key");
  const auto command = value.find("cmd");
  if (key == value.end() || !key->is_string() || command == value.end() || !command->is_string() ||
      !invoke_key_matches(key->get_ref<const std::string&>(), invoke_key)) {
    return std::nullopt;
  }
  BridgeCall call{command->get<std::string>(), json::object()};
  if (const auto bytes = value.find("bytes"); bytes != value.end()) {
    if (!bytes->is_array()) return std::nullopt;
    BytesPayload payload;
    for (const auto& b : *bytes) {
      if (!b.is_number_unsigned() || b.get<unsigned>() > 255) return std::nullopt;
      payload.bytes.push_back(static_cast<std::uint8_t>(b.get<unsigned>()));
    }
    call.arguments = std::move(payload);
  } else if (const auto args = value.find("args"); args != value.end()) {
    call.arguments = *args;
  }
  return call;
}

}  // namespace

CommandEntry::CommandEntry(std::string invoke_key, const AccessList& access_list,
                           const PluginRegistry& plugins, Dispatcher& dispatcher,
                           const PageGenerations& pages)
    : invoke_key_(std::move(invoke_key)),
      access_list_(access_list),
      plugins_(plugins),
      dispatcher_(dispatcher),
      pages_(pages) {}

void CommandEntry::receive(std::string_view message, const PageSender& sender,
                           std::shared_ptr<AppHandle> app, Responder responder) {
  auto call = read_call(message, invoke_key_);
  if (!call || sender.origin != PageOrigin::application) {
    responder.reject(std::string(refused_message_text));
    return;
  }
  const std::string not_found = "Command " + call->command + " not found";

  if (call->command.starts_with("plugin:")) {
    if (auto allowed = access_list_.check(call->command, sender.window_label, sender.webview_label,
                                          sender.origin);
        !allowed) {
      responder.reject(allowed.error());
      return;
    }
    const auto bar = call->command.find('|');
    const auto identifier = call->command.substr(7, bar == std::string::npos ? 0 : bar - 7);
    PluginService* service = bar == std::string::npos ? nullptr : plugins_.find(identifier);
    if (service == nullptr) {
      responder.reject("Plug-in " + identifier + " is not available");
      return;
    }
    auto* json_arguments = std::get_if<json>(&call->arguments);
    PluginCall plugin_call{call->command.substr(bar + 1),
                           json_arguments ? std::move(*json_arguments) : json::object(),
                           sender.window_label, std::move(app), std::move(responder)};
    if (!service->handle(plugin_call)) plugin_call.responder.reject(not_found);
    return;
  }

  Request request{std::move(call->command), std::move(call->arguments), std::move(app),
                  std::move(responder), pages_.current()};
  if (!dispatcher_.dispatch_command(request)) request.responder.reject(not_found);
}

std::string bridge_reply(const Result<std::string>& answer) {
  if (answer) return "{\"ok\":" + *answer + "}";
  return json{{"error", answer.error()}}.dump(-1, ' ', false, json::error_handler_t::replace);
}

}  // namespace kelu
