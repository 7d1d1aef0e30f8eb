// The state the engine handle shares with every run: monitored containers and monitoring limits.
// Any thread.
#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "page_generations.hpp"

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
// The leftover clean-up leaves every one of them alone. A run belongs to the page that started
// it (its PageGeneration): once that page is gone the run is let go, its container leaves the
// set at once (so the next clean-up removes it), and the run ends at its next step.
//
// Thread contract: any thread, any number of calls at the same time.
class MonitoredContainers {
 public:
  // One run's hold on its container: keeps its references in the set while it lives, unless
  // the run is let go first.
  class Watch {
   public:
    Watch(const Watch&) = delete;
    Watch& operator=(const Watch&) = delete;
    Watch(Watch&&) = default;
    Watch& operator=(Watch&&) = delete;
    ~Watch();

    // Adds another reference to the same container (its id once the engine has given it);
    // nothing once the run is let go.
    void add(std::string reference);

    // Whether the run has been let go: its page is gone, its container no longer in the set.
    bool let_go() const;

    // `wake` runs once when the run is let go, on the thread that lets it go (at once, on this
    // thread, when it already is). A later call replaces an earlier wake that has not run.
    void on_let_go(std::function<void()> wake) const;

   private:
    friend class MonitoredContainers;
    struct Claim;
    Watch(std::shared_ptr<MonitoredContainers> owner, std::shared_ptr<Claim> claim)
        : owner_(std::move(owner)), claim_(std::move(claim)) {}

    std::shared_ptr<MonitoredContainers> owner_;
    std::shared_ptr<Claim> claim_;
  };

  // Starts watching the container known by `reference` for a run that the page `page` started;
  // a page that is already gone gets a watch that is let go from the start. The set must be
  // owned by a shared_ptr.
  static Watch watch(std::shared_ptr<MonitoredContainers> set, std::string reference,
                     PageGeneration page);

  // Whether a run is watching the container known by `reference` (a name with or without its
  // leading "/", or an id).
  bool contains(std::string_view reference) const;

  // The pages before `page` are gone: their runs are let go, and so is any run that such a page
  // starts later. The wakes of those runs run on this thread.
  void let_go_before(PageGeneration page);

 private:
  static std::string_view key(std::string_view reference);

  mutable std::mutex mutex_;
  std::vector<std::shared_ptr<Watch::Claim>> claims_;  // of the runs that are not let go
  PageGeneration first_live_page_ = 0;                 // the runs of earlier pages are let go
};

}  // namespace kelu::docker
