// The "resources" plug-in's close command.

#include "shell/tray/resources_service.hpp"

#include <string>

#include "shell/plugin_arguments.hpp"

namespace kelu {

ResourcesService::ResourcesService(std::shared_ptr<ResourceTable> table)
    : table_(std::move(table)) {}

// The page's resources go with the application.
ResourcesService::~ResourcesService() { table_->clear(); }

bool ResourcesService::handle(PluginCall& call) {
  if (call.command != "close") return false;
  const auto rid = integer_argument(call.arguments, "rid");
  if (!rid) {
    call.responder.reject(rid.error());
  } else if (!table_->close(*rid)) {
    call.responder.reject("resource id " + std::to_string(*rid) + " is invalid");
  } else {
    call.responder.resolve(nullptr);
  }
  return true;
}

}  // namespace kelu
