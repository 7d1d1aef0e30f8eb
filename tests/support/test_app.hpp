#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "app_handle.hpp"
#include "event_loop.hpp"

namespace kelu::testing {

// A main thread of its own with a FIFO task queue, standing in for the window toolkit's loop.
class TestEventLoop : public EventLoop {
 public:
  TestEventLoop();
  ~TestEventLoop() override;

  bool is_main_thread() const override;
  void post(std::function<void()> task) override;

  // Runs `task` on the main thread and waits for it.
  void run_and_wait(std::function<void()> task);
  // Ends the loop: tasks still queued are destroyed unrun, later posts are dropped.
  void end();

 private:
  void run();

  mutable std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<std::function<void()>> tasks_;
  bool ended_ = false;
  std::thread thread_;
};

// A web view that records every script handed to it (main thread only, as the real one).
class RecordingWebView : public WebView {
 public:
  bool evaluate_script(std::string_view script) override;
  std::vector<std::string> scripts() const;
  bool refuse = false;

 private:
  mutable std::mutex mutex_;
  std::vector<std::string> scripts_;
};

// An application with an optional window "main".
class TestApp : public AppHandle {
 public:
  explicit TestApp(bool with_main_window = true);

  EventLoop& event_loop() override { return loop; }
  WebView* window_web_view(std::string_view label) override;

  RecordingWebView main_view;  // declared first: the loop ends before the view goes
  TestEventLoop loop;

 private:
  bool with_main_window_;
};

}  // namespace kelu::testing
