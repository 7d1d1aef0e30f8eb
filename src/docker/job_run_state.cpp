// The set of job containers that runs of this process are monitoring.
#include "docker/job_run_state.hpp"

namespace kelu::docker {

MonitoredContainers::Watch::~Watch() {
  if (!owner_) return;  // moved from
  std::lock_guard lock(owner_->mutex_);
  for (const std::string& reference : references_) {
    owner_->references_.erase(owner_->references_.find(reference));
  }
}

void MonitoredContainers::Watch::add(std::string reference) {
  std::string stored(key(reference));
  std::lock_guard lock(owner_->mutex_);
  owner_->references_.insert(stored);
  references_.push_back(std::move(stored));
}

MonitoredContainers::Watch MonitoredContainers::watch(std::shared_ptr<MonitoredContainers> set,
                                                      std::string reference) {
  Watch watch(std::move(set));
  watch.add(std::move(reference));
  return watch;
}

bool MonitoredContainers::contains(std::string_view reference) const {
  std::lock_guard lock(mutex_);
  return references_.find(key(reference)) != references_.end();
}

std::string_view MonitoredContainers::key(std::string_view reference) {
  if (reference.starts_with('/')) reference.remove_prefix(1);
  return reference;
}

}  // namespace kelu::docker
