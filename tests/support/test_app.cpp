#include "support/test_app.hpp"

#include <future>

namespace kelu::testing {

TestEventLoop::TestEventLoop() : thread_([this] { run(); }) {}

TestEventLoop::~TestEventLoop() {
  end();
  thread_.join();
}

bool TestEventLoop::is_main_thread() const {
  return std::this_thread::get_id() == thread_.get_id();
}

void TestEventLoop::post(std::function<void()> task) {
  std::unique_lock lock(mutex_);
  if (ended_) return;  // dropped: destroyed on return, unrun
  tasks_.push_back(std::move(task));
  wake_.notify_one();
}

void TestEventLoop::run_and_wait(std::function<void()> task) {
  std::promise<void> done;
  post([&] {
    task();
    done.set_value();
  });
  done.get_future().wait();
}

void TestEventLoop::end() {
  std::deque<std::function<void()>> dropped;
  {
    std::unique_lock lock(mutex_);
    ended_ = true;
    dropped.swap(tasks_);
    wake_.notify_one();
  }
}

void TestEventLoop::run() {
  while (true) {
    std::function<void()> task;
    {
      std::unique_lock lock(mutex_);
      wake_.wait(lock, [this] { return ended_ || !tasks_.empty(); });
      if (ended_) return;
      task = std::move(tasks_.front());
      tasks_.pop_front();
    }
    task();
  }
}

bool RecordingWebView::evaluate_script(std::string_view script) {
  if (refuse) return false;
  std::lock_guard lock(mutex_);
  scripts_.emplace_back(script);
  return true;
}

std::vector<std::string> RecordingWebView::scripts() const {
  std::lock_guard lock(mutex_);
  return scripts_;
}

TestApp::TestApp(bool with_main_window) : with_main_window_(with_main_window) {}

WebView* TestApp::window_web_view(std::string_view label) {
  return with_main_window_ && label == "main" ? &main_view : nullptr;
}

}  // namespace kelu::testing
