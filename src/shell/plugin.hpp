// The plug-in service interface, the page call it receives, and the registry of services.
// handle() and page_scripts() on the main thread; answers from any thread, once.

#pragma once

#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "command_request.hpp"

namespace kelu {

// One page call addressed to a plug-in service ("plugin:" + identifier + "|" + command).
struct PluginCall {
  std::string command;       // the part after "|"
  nlohmann::json arguments;  // the JSON value the page sent
  std::string window_label;  // the window that sent the call
  std::shared_ptr<AppHandle> app;
  Responder responder;
};

// A service of the shell that the page reaches through plug-in commands.
//
// Thread contract: handle() and page_scripts() are called on the main thread. A call may be
// answered from any thread, once.
class PluginService {
 public:
  virtual ~PluginService() = default;

  // Takes and answers `call`; false when the service has no such command (the call is then left
  // untouched and the shell answers "Command {key} not found").
  virtual bool handle(PluginCall& call) = 0;

  // Scripts the service adds to the page: run in the top frame of the application's origin at
  // document start, after the command bridge.
  virtual std::vector<std::string> page_scripts() const { return {}; }
};

// The plug-in services by identifier, in registration order. Filled before the application is
// built, read-only afterwards (any thread may read it).
class PluginRegistry {
 public:
  void add(std::string identifier, std::shared_ptr<PluginService> service) {
    services_.emplace_back(std::move(identifier), std::move(service));
  }

  PluginService* find(std::string_view identifier) const {
    for (const auto& [id, service] : services_) {
      if (id == identifier) return service.get();
    }
    return nullptr;
  }

  const std::vector<std::pair<std::string, std::shared_ptr<PluginService>>>& services() const {
    return services_;
  }

 private:
  std::vector<std::pair<std::string, std::shared_ptr<PluginService>>> services_;
};

}  // namespace kelu
