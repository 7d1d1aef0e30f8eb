// The main thread's event loop over GLib's default main context.
// is_main_thread() and post() from any thread; end() on the main thread once.

#pragma once

#include <deque>
#include <functional>
#include <mutex>
#include <thread>

#include "event_loop.hpp"

namespace kelu {

// The main thread's event loop over GLib's default main context: posted tasks run from it in
// the order posted, in batches. The thread that constructs the loop is the main thread.
//
// Thread contract: is_main_thread() and post() from any thread; end() on the main thread once
// the main context is no longer iterated; destruction on the main thread.
class GlibEventLoop : public EventLoop {
 public:
  // `run_task` runs one task on the main thread and must not throw.
  explicit GlibEventLoop(std::function<void(std::function<void()>&)> run_task);
  GlibEventLoop(const GlibEventLoop&) = delete;
  GlibEventLoop& operator=(const GlibEventLoop&) = delete;
  ~GlibEventLoop() override;  // main thread; a pending batch is dropped with the loop

  bool is_main_thread() const override;
  void post(std::function<void()> task) override;

  // The loop has ended: queued tasks are destroyed unrun, later posts are dropped.
  void end();

 private:
  static int run_tasks(void* self);

  const std::function<void(std::function<void()>&)> run_task_;
  const std::thread::id main_thread_ = std::this_thread::get_id();
  std::mutex mutex_;
  std::deque<std::function<void()>> tasks_;
  unsigned scheduled_ = 0;  // the GLib source that will run the queued tasks
  bool ended_ = false;
};

}  // namespace kelu
