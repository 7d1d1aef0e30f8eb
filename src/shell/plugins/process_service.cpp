// The "process" plug-in's exit and restart.

#include "shell/plugins/process_service.hpp"

#include <limits>

#include "shell/plugin_arguments.hpp"

namespace kelu {

ProcessService::ProcessService(std::filesystem::path executable, std::vector<std::string> arguments,
                               std::function<void()> release_instance)
    : executable_(std::move(executable)),
      arguments_(std::move(arguments)),
      release_instance_(std::move(release_instance)) {}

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
    release_instance_();
    if (auto started = start_successor(executable_, arguments_); !started) {
      call.responder.reject(started.error());
      return true;
    }
    call.responder.resolve(nullptr);
    host_->exit(0);
    return true;
  }
  return false;
}

}  // namespace kelu
