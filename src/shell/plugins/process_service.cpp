// The "process" plug-in's exit and restart.

#include "shell/plugins/process_service.hpp"

#include <limits>
#include <memory>

#include "shell/plugin_arguments.hpp"

namespace kelu {

ProcessService::ProcessService(std::filesystem::path executable, std::vector<std::string> arguments,
                               InstanceSuccession instance)
    : executable_(std::move(executable)),
      arguments_(std::move(arguments)),
      instance_(std::move(instance)) {}

bool ProcessService::handle(PluginCall& call) {
  if (call.command == "exit") {
    auto code = integer_argument(call.arguments, "code");
    if (code &&
        (*code < std::numeric_limits<int>::min() || *code > std::numeric_limits<int>::max())) {
      code = fail("invalid args `code`: expected a 32-bit integer");
    }
    if (!code) {
      call.responder.reject(code.error());
      return true;
    }
    call.responder.resolve(nullptr);
    host_->exit(static_cast<int>(*code));
    return true;
  }
  if (call.command == "restart") {
    restart(std::move(call.responder));
    return true;
  }
  return false;
}

// The restart ends this process only once the successor runs as the instance: whichever comes
// first, the successor taking the instance over or ending, answers the page.
void ProcessService::restart(Responder responder) {
  struct Pending {
    Responder responder;
    bool answered = false;
  };
  auto pending = std::make_shared<Pending>(Pending{std::move(responder)});
  auto started = start_successor(executable_, arguments_, [this, pending](std::string how) {
    if (std::exchange(pending->answered, true)) return;
    instance_.keep();
    pending->responder.reject("The application's new process ended before it started: " + how);
  });
  if (!started) {
    pending->answered = true;
    return pending->responder.reject(started.error());
  }
  PluginHost* host = host_;
  const auto taken = [pending, host] {
    if (std::exchange(pending->answered, true)) return;
    pending->responder.resolve(nullptr);
    host->exit(0);
  };
  if (!instance_.pass_to(*started, taken)) taken();
}

}  // namespace kelu
