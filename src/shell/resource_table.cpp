// The table of resource ids handed to the page.

#include "shell/resource_table.hpp"

#include <vector>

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

}  // namespace kelu
