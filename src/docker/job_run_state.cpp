// The set of job containers that runs of this process are monitoring, and the letting go of the
// runs whose page is gone.
#include "docker/job_run_state.hpp"

#include <algorithm>
#include <utility>

namespace kelu::docker {

// What the set knows of one run. Guarded by the set's mutex.
struct MonitoredContainers::Watch::Claim {
  PageGeneration page = 0;
  std::vector<std::string> references;
  bool let_go = false;
  std::function<void()> wake;
};

MonitoredContainers::Watch::~Watch() {
  if (!owner_) return;  // moved from
  const std::lock_guard lock(owner_->mutex_);
  std::erase(owner_->claims_, claim_);
}

void MonitoredContainers::Watch::add(std::string reference) {
  std::string stored(key(reference));
  const std::lock_guard lock(owner_->mutex_);
  if (!claim_->let_go) claim_->references.push_back(std::move(stored));
}

bool MonitoredContainers::Watch::let_go() const {
  const std::lock_guard lock(owner_->mutex_);
  return claim_->let_go;
}

void MonitoredContainers::Watch::on_let_go(std::function<void()> wake) const {
  {
    const std::lock_guard lock(owner_->mutex_);
    if (!claim_->let_go) {
      claim_->wake = std::move(wake);
      return;
    }
  }
  wake();
}

MonitoredContainers::Watch MonitoredContainers::watch(std::shared_ptr<MonitoredContainers> set,
                                                      std::string reference, PageGeneration page) {
  auto claim = std::make_shared<Watch::Claim>();
  claim->page = page;
  claim->references.emplace_back(key(reference));
  {
    const std::lock_guard lock(set->mutex_);
    claim->let_go = page < set->first_live_page_;
    if (!claim->let_go) set->claims_.push_back(claim);
  }
  return Watch(std::move(set), std::move(claim));
}

bool MonitoredContainers::contains(std::string_view reference) const {
  const std::string_view wanted = key(reference);
  const std::lock_guard lock(mutex_);
  return std::any_of(claims_.begin(), claims_.end(), [&](const auto& claim) {
    return std::find(claim->references.begin(), claim->references.end(), wanted) !=
           claim->references.end();
  });
}

void MonitoredContainers::let_go_before(PageGeneration page) {
  std::vector<std::function<void()>> wakes;
  {
    const std::lock_guard lock(mutex_);
    first_live_page_ = std::max(first_live_page_, page);
    std::erase_if(claims_, [&](const auto& claim) {
      if (claim->page >= first_live_page_) return false;
      claim->let_go = true;
      if (claim->wake) wakes.push_back(std::exchange(claim->wake, nullptr));
      return true;
    });
  }
  for (const auto& wake : wakes) wake();
}

std::string_view MonitoredContainers::key(std::string_view reference) {
  if (reference.starts_with('/')) reference.remove_prefix(1);
  return reference;
}

}  // namespace kelu::docker
