// The main thread's event loop over GLib's default main context.

#include "shell/glib.event_loop.hpp"

#include <glib.h>

namespace kelu {

GlibEventLoop::GlibEventLoop(std::function<void(std::function<void()>&)> run_task)
    : run_task_(std::move(run_task)) {}

GlibEventLoop::~GlibEventLoop() {
  end();
  if (scheduled_ != 0) g_source_remove(scheduled_);
}

bool GlibEventLoop::is_main_thread() const { return std::this_thread::get_id() == main_thread_; }

void GlibEventLoop::post(std::function<void()> task) {
  std::lock_guard lock(mutex_);
  if (ended_) return;  // destroyed unrun when `task` goes, after the lock
  tasks_.push_back(std::move(task));
  if (scheduled_ == 0) scheduled_ = g_idle_add_full(G_PRIORITY_DEFAULT, run_tasks, this, nullptr);
}

void GlibEventLoop::end() {
  std::deque<std::function<void()>> dropped;  // destroyed after the lock is released
  std::lock_guard lock(mutex_);
  ended_ = true;
  dropped.swap(tasks_);
}

int GlibEventLoop::run_tasks(void* self) {
  auto* loop = static_cast<GlibEventLoop*>(self);
  std::deque<std::function<void()>> batch;
  {
    std::lock_guard lock(loop->mutex_);
    batch.swap(loop->tasks_);
    loop->scheduled_ = 0;
  }
  for (auto& task : batch) loop->run_task_(task);
  return G_SOURCE_REMOVE;
}

}  // namespace kelu
