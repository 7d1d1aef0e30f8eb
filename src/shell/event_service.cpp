// The "event" plug-in: listening, unlistening and raising events in the page.

#include "shell/event_service.hpp"

#include "app_util.hpp"
#include "shell/bridge_script.hpp"
#include "shell/plugin_arguments.hpp"

namespace kelu {
namespace {

using nlohmann::json;

json payload_of(const json& arguments) {
  const auto it = arguments.is_object() ? arguments.find("payload") : arguments.end();
  return it == arguments.end() ? json(nullptr) : *it;
}

// The window label an emit_to target names: a label text or {"kind": ..., "label": ...}.
std::string target_label(const json& arguments) {
  const auto it = arguments.is_object() ? arguments.find("target") : arguments.end();
  if (it == arguments.end()) return {};
  if (it->is_string()) return it->get<std::string>();
  if (it->is_object() && it->contains("label") && (*it)["label"].is_string()) {
    return (*it)["label"].get<std::string>();
  }
  return {};
}

void answer(Responder& responder, Result<void> result) {
  if (result) {
    responder.resolve(nullptr);
  } else {
    responder.reject(result.error());
  }
}

}  // namespace

bool EventService::handle(PluginCall& call) {
  const json& args = call.arguments;
  if (call.command == "listen") {
    auto event = text_argument(args, "event");
    auto handler = integer_argument(args, "handler");
    if (!event) return call.responder.reject(event.error()), true;
    if (!handler) return call.responder.reject(handler.error()), true;
    listeners_[*event].insert(*handler);
    call.responder.resolve(*handler);
    return true;
  }
  if (call.command == "unlisten") {
    auto event = text_argument(args, "event");
    auto id = integer_argument(args, "eventId");
    if (!event) return call.responder.reject(event.error()), true;
    if (!id) return call.responder.reject(id.error()), true;
    if (const auto it = listeners_.find(*event); it != listeners_.end()) {
      it->second.erase(*id);
      if (it->second.empty()) listeners_.erase(it);
    }
    call.responder.resolve(nullptr);
    return true;
  }
  if (call.command == "emit" || call.command == "emit_to") {
    auto event = text_argument(args, "event");
    if (!event) return call.responder.reject(event.error()), true;
    // Only the window "main" has a page that listens.
    if (call.command == "emit_to" && target_label(args) != "main") {
      call.responder.resolve(nullptr);
      return true;
    }
    answer(call.responder, emit(*call.app, *event, payload_of(args)));
    return true;
  }
  return false;
}

Result<void> EventService::emit(AppHandle& app, std::string_view event, const json& payload) {
  return evaluate_in_main_window(app, event_script(event, payload));
}

bool EventService::is_listening(std::string_view event) const {
  return listeners_.find(event) != listeners_.end();
}

void EventService::page_reloaded() { listeners_.clear(); }

}  // namespace kelu
