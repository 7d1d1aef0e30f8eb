// The "deep-link" plug-in's commands and the links it forwards to the page.

#include "shell/instance/deep_link_service.hpp"

#include "shell/instance/deep_link.hpp"

namespace kelu {

bool DeepLinkService::handle(PluginCall& call) {
  if (call.command != "get_current") return false;
  call.responder.resolve(current_ ? nlohmann::json::array({*current_}) : nlohmann::json(nullptr));
  return true;
}

void DeepLinkService::start(PluginHost& host) {
  host_ = &host;
  schemes_ = host.context().deep_link_schemes;
}

void DeepLinkService::forward(const std::vector<std::string>& arguments) {
  if (host_ == nullptr) return;
  auto link = deep_link_of(arguments, schemes_);
  if (!link) return;
  current_ = *link;
  (void)host_->emit(deep_link_event, nlohmann::json::array({*link}));
}

}  // namespace kelu
