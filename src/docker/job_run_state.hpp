// The state the engine handle shares with every run: monitored containers and monitoring limits.
// Any thread.
#pragma once

#include <chrono>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace kelu::docker {

// The time limits of the container monitoring: a status check after `status_tick` without any
// other event, "stuck" after more than `inactivity` without output, and the overall `deadline`
// counted from the start of the monitoring. Production keeps the defaults; tests shorten them.
struct MonitorLimits {
  std::chrono::steady_clock::duration status_tick = std::chrono::seconds(5);
  std::chrono::steady_clock::duration inactivity = std::chrono::seconds(600);
  std::chrono::steady_clock::duration deadline = std::chrono::seconds(1200);
};

// The job containers that runs of this process are creating or monitoring, by name and by id.
// The leftover clean-up leaves every one of them alone.
//
// Thread contract: any thread, any number of calls at the same time.
class MonitoredContainers {
 public:
  // Keeps references in the set for as long as it lives (a run holds one for its whole life).
  class Watch {
   public:
    Watch(const Watch&) = delete;
    Watch& operator=(const Watch&) = delete;
    Watch(Watch&&) = default;
    Watch& operator=(Watch&&) = delete;
    ~Watch();

    // Adds another reference to the same container (its id once the engine has given it).
    void add(std::string reference);

   private:
    friend class MonitoredContainers;
    explicit Watch(std::shared_ptr<MonitoredContainers> owner) : owner_(std::move(owner)) {}

    std::shared_ptr<MonitoredContainers> owner_;
    std::vector<std::string> references_;
  };

  // Starts watching the container known by `reference`. The set must be owned by a shared_ptr.
  static Watch watch(std::shared_ptr<MonitoredContainers> set, std::string reference);

  // Whether a run is watching the container known by `reference` (a name with or without its
  // leading "/", or an id).
  bool contains(std::string_view reference) const;

 private:
  static std::string_view key(std::string_view reference);

  mutable std::mutex mutex_;
  std::multiset<std::string, std::less<>> references_;
};

}  // namespace kelu::docker
