// The "os" plug-in's commands and its page script of the facts that never change.

#include "shell/plugins/os_service.hpp"

#include <map>

namespace kelu {

OsService::OsService(OsFacts facts) : facts_(std::move(facts)) {}

bool OsService::handle(PluginCall& call) {
  const std::map<std::string_view, const std::string*> facts = {
      {"platform", &facts_.platform},
      {"arch", &facts_.arch},
      {"exe_extension", &facts_.exe_extension},
      {"family", &facts_.family},
      {"os_type", &facts_.os_type},
      {"version", &facts_.version},
  };
  if (const auto fact = facts.find(call.command); fact != facts.end()) {
    call.responder.resolve(*fact->second);
  } else if (call.command == "hostname") {
    call.responder.resolve(host_name());
  } else if (call.command == "locale") {
    const auto locale = system_locale();
    call.responder.resolve(locale ? AnswerValue(*locale) : AnswerValue(nullptr));
  } else {
    return false;
  }
  return true;
}

std::vector<std::string> OsService::page_scripts() const {
  const nlohmann::ordered_json facts = {
      {"eol", facts_.eol},
      {"os_type", facts_.os_type},
      {"platform", facts_.platform},
      {"family", facts_.family},
      {"version", facts_.version},
      {"arch", facts_.arch},
      {"exe_extension", facts_.exe_extension},
  };
  return {"Object.defineProperty(window, \"__KELU_OS__\", { value: Object.freeze(" +
          facts.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) + ") });"};
}

}  // namespace kelu
