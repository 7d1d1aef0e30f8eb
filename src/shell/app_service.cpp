// The "app" plug-in's commands.

#include "shell/app_service.hpp"

#include "security/text_encoding.hpp"

namespace kelu {

AppService::AppService(const AppIdentity& identity) : identity_(identity) {}

bool AppService::handle(PluginCall& call) {
  if (call.command == "version" || call.command == "shell_version") {
    call.responder.resolve(identity_.version);
  } else if (call.command == "name") {
    call.responder.resolve(identity_.product_name);
  } else if (call.command == "default_window_icon") {
    call.responder.resolve(default_window_icon_json());
  } else if (call.command == "app_show") {
    // Showing the whole application is a macOS notion; elsewhere there is nothing to do.
    call.responder.resolve(nullptr);
  } else {
    return false;
  }
  return true;
}

nlohmann::json default_window_icon_json() {
  return {{"width", default_icon_size},
          {"height", default_icon_size},
          {"rgba", to_base64(default_window_icon())}};
}

}  // namespace kelu
