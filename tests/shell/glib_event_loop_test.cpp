// Tests of the event loop over GLib's default main context.

#include "shell/glib.event_loop.hpp"

#include <glib.h>
#include <gtest/gtest.h>

#include <future>
#include <memory>
#include <vector>

#include "app_util.hpp"

namespace kelu {
namespace {

GlibEventLoop make_loop() {
  return GlibEventLoop([](std::function<void()>& task) { task(); });
}

// Iterates the default main context until `done` holds (at most ~5 s).
template <typename F>
void iterate_until(F done) {
  for (int i = 0; i < 5000 && !done(); ++i) {
    while (g_main_context_iteration(nullptr, FALSE)) {
    }
    if (!done()) g_usleep(1000);
  }
}

TEST(GlibEventLoopTest, RunsTasksOnTheMainThreadInTheOrderPosted) {
  GlibEventLoop loop = make_loop();
  std::vector<int> order;
  bool all_on_main = true;
  const auto task = [&](int n) {
    return [&, n] {
      all_on_main = all_on_main && loop.is_main_thread();
      order.push_back(n);
    };
  };
  loop.post(task(1));
  std::thread([&] {
    EXPECT_FALSE(loop.is_main_thread());
    loop.post(task(2));
    loop.post(task(3));
  }).join();
  loop.post(task(4));
  iterate_until([&] { return order.size() == 4; });
  EXPECT_EQ(order, (std::vector<int>{1, 2, 3, 4}));
  EXPECT_TRUE(all_on_main);
  loop.end();
}

TEST(GlibEventLoopTest, TasksThatCannotRunAreDestroyedUnrun) {
  GlibEventLoop loop = make_loop();
  auto queued = std::make_shared<std::promise<void>>();
  auto queued_done = queued->get_future();
  loop.post([queued] { queued->set_value(); });
  queued.reset();  // the task holds the only promise
  loop.end();      // before the main context ran it
  EXPECT_THROW(queued_done.get(), std::future_error);

  auto late = std::make_shared<std::promise<void>>();
  auto late_done = late->get_future();
  std::thread([&] { loop.post([late] { late->set_value(); }); }).join();
  late.reset();
  EXPECT_THROW(late_done.get(), std::future_error);
}

// A window "main" whose web view records scripts, on this loop.
class LoopApp : public AppHandle, public WebView {
 public:
  EventLoop& event_loop() override { return loop; }
  WebView* window_web_view(std::string_view label) override {
    return label == "main" ? this : nullptr;
  }
  bool evaluate_script(std::string_view script) override {
    scripts.emplace_back(script);
    return true;
  }
  GlibEventLoop loop = make_loop();
  std::vector<std::string> scripts;
};

TEST(GlibEventLoopTest, AWorkersScriptWaitsForTheMainThreadAndNeverHangs) {
  LoopApp app;
  auto answered =
      std::async(std::launch::async, [&] { return evaluate_in_main_window(app, "window.x = 1"); });
  iterate_until([&] { return !app.scripts.empty(); });
  ASSERT_TRUE(answered.get().ok());
  EXPECT_EQ(app.scripts, std::vector<std::string>{"window.x = 1"});

  auto pending =
      std::async(std::launch::async, [&] { return evaluate_in_main_window(app, "window.x = 2"); });
  // The loop ends while the worker waits: the worker wakes with an error.
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  app.loop.end();
  const auto result = pending.get();
  ASSERT_FALSE(result.ok());
  EXPECT_EQ(result.error(), "the event loop has ended");
  EXPECT_EQ(app.scripts.size(), 1u);
}

}  // namespace
}  // namespace kelu
