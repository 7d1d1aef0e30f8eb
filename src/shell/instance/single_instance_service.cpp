// The "single-instance" plug-in: taking the channel at start, or handing over and ending.

#include "shell/instance/single_instance_service.hpp"

#include <iostream>

namespace kelu {

SingleInstanceService::SingleInstanceService(Handover launch, Callback on_handover)
    : launch_(std::move(launch)), on_handover_(std::move(on_handover)) {}

void SingleInstanceService::start(PluginHost& host) {
  host_ = &host;
  auto claim = claim_instance(instance_folder(host.context().identity.identifier), launch_,
                              current_user(), [this](Handover h) { received(std::move(h)); });
  if (!claim) {
    std::cerr << "Single instance unavailable: " << claim.error() << '\n';
    return;
  }
  if (claim->silent_holder) {
    const std::string& product = host.context().identity.product_name;
    std::cerr << product << " is already running for this user, but the running instance does not "
              << "answer: " << *claim->silent_holder << ". This launch ends instead of running a "
              << "second node; end the running " << product << ", then launch it again.\n";
    return host.exit(silent_holder_exit_code);
  }
  if (!claim->channel) return host.exit(0);
  channel_ = std::move(claim->channel);
}

void SingleInstanceService::received(Handover handover) {
  if (host_->window("main") == nullptr) {
    waiting_.push_back(std::move(handover));
    return;
  }
  on_handover_(*host_, handover);
}

void SingleInstanceService::main_window_created(PluginHost& host) {
  auto waiting = std::move(waiting_);
  waiting_.clear();
  for (const auto& handover : waiting) on_handover_(host, handover);
}

bool SingleInstanceService::pass_to(std::int64_t successor, std::function<void()> taken) {
  if (!channel_) return false;
  channel_->pass_to(successor, std::move(taken));
  return true;
}

void SingleInstanceService::keep() {
  if (channel_) channel_->pass_to(0, nullptr);
}

void single_instance_callback(PluginHost& host, const std::vector<std::string>&,
                              const std::string&) {
  auto* window = host.window("main");
  if (window == nullptr) return;
  host.tray_shows_icon() ? window->focus() : window->present();
}

}  // namespace kelu
