#include "shell/resource_table.hpp"

#include <vector>

#include "shell/plugin_arguments.hpp"

namespace kelu {

std::int64_t ResourceTable::add(std::shared_ptr<Resource> resource) {
  const std::lock_guard lock(mutex_);
  const std::int64_t id = next_id_++;
  resources_.emplace(id, std::move(resource));
  return id;
}

bool ResourceTable::close(std::int64_t id) {
  std::shared_ptr<Resource> closed;  // released outside the lock
  const std::lock_guard lock(mutex_);
  const auto it = resources_.find(id);
  if (it == resources_.end()) return false;
  closed = std::move(it->second);
  resources_.erase(it);
  return true;
}

void ResourceTable::clear() {
  std::map<std::int64_t, std::shared_ptr<Resource>> closed;
  const std::lock_guard lock(mutex_);
  closed.swap(resources_);
}

std::shared_ptr<Resource> ResourceTable::find(std::int64_t id) const {
  const std::lock_guard lock(mutex_);
  const auto it = resources_.find(id);
  return it == resources_.end() ? nullptr : it->second;
}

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
