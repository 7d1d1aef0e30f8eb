#include "shell/process_service.hpp"

#include <limits>

namespace kelu {

ProcessService::ProcessService(std::vector<std::string> arguments,
                               std::function<void()> release_instance)
    : arguments_(std::move(arguments)), release_instance_(std::move(release_instance)) {}

bool ProcessService::handle(PluginCall& call) {
  if (call.command == "exit") {
    const auto& args = call.arguments;
    const auto code = args.is_object() ? args.find("code") : args.end();
    if (code == args.end() || !code->is_number_integer() ||
        code->get<std::int64_t>() < std::numeric_limits<int>::min() ||
        code->get<std::int64_t>() > std::numeric_limits<int>::max()) {
      call.responder.reject("invalid args `code` for command `exit`: expected a 32-bit integer");
      return true;
    }
    host_->exit(code->get<int>());
    return true;
  }
  if (call.command == "restart") {
    release_instance_();
    if (auto started = start_successor(arguments_); !started) {
      call.responder.reject(started.error());
      return true;
    }
    host_->exit(0);
    return true;
  }
  return false;
}

}  // namespace kelu
