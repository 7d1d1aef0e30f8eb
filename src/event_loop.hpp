// The window toolkit's event loop, as the native core sees it. Post from any thread; the posted
// work runs on the main thread.
#pragma once

#include <functional>

namespace kelu {

// The window toolkit's event loop, as the native core sees it.
//
// Thread contract: every member may be called from any thread. Tasks run on the main thread,
// one at a time, in the order they were posted. A task that can no longer run because the loop
// has ended is destroyed without running; so is a task posted after the end. Destroying a task
// unrun is how waiters learn that their work was dropped (a captured promise breaks).
class EventLoop {
 public:
  virtual ~EventLoop() = default;

  virtual bool is_main_thread() const = 0;
  virtual void post(std::function<void()> task) = 0;
};

}  // namespace kelu
