// The log bridge: page pushes from the main thread and from workers, and the window look-up.

#include "app_util.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <thread>

#include "support/test_app.hpp"

namespace kelu {
namespace {

using testing::TestApp;

TEST(LogBridgeTest, ScriptsCallTheHooksBehindTheirGuards) {
  TestApp app;
  app.loop.run_and_wait([&] {
    push_docker_log(app, "[Docker] Starting Docker...");
    push_docker_log(app, R"({"status": "initializing","message": "Creating container zorvane-1"})");
    push_docker_pulling_log(app, R"({"imageName":"a:1","status":"Pulling fs layer"})");
  });
  EXPECT_EQ(
      app.main_view.scripts(),
      (std::vector<std::string>{
          R"(handleDockerLogs && handleDockerLogs("[Docker] Starting Docker..."))",
          R"(handleDockerLogs && handleDockerLogs({"status": "initializing","message": "Creating container zorvane-1"}))",
          R"(handleDockerPullingLogs && handleDockerPullingLogs({"imageName":"a:1","status":"Pulling fs layer"}))",
      }));
}

TEST(LogBridgeTest, PushesFromAWorkerArriveInOrder) {
  TestApp app;
  std::thread worker([&] {
    for (int i = 0; i < 1000; ++i) push_docker_log(app, "line " + std::to_string(i));
  });
  worker.join();
  const auto scripts = app.main_view.scripts();
  ASSERT_EQ(scripts.size(), 1000u);
  for (int i = 0; i < 1000; ++i) {
    EXPECT_EQ(scripts[i],
              "handleDockerLogs && handleDockerLogs(\"line " + std::to_string(i) + "\")");
  }
}

TEST(LogBridgeTest, AWorkerPushWaitsWhileTheMainThreadIsBusy) {
  TestApp app;
  std::promise<void> release;
  std::shared_future<void> released = release.get_future().share();
  app.loop.post([released] { released.wait(); });  // a synchronous command under way

  std::atomic<bool> pushed{false};
  std::thread worker([&] {
    push_docker_log(app, "x");
    pushed = true;
  });
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  EXPECT_FALSE(pushed);
  release.set_value();
  worker.join();
  EXPECT_TRUE(pushed);
  EXPECT_EQ(app.main_view.scripts().size(), 1u);
}

TEST(LogBridgeTest, PushAfterTheLoopEndedIsDroppedWithoutHanging) {
  TestApp app;
  app.loop.end();
  std::thread worker([&] { push_docker_log(app, "late"); });
  worker.join();
  EXPECT_TRUE(app.main_view.scripts().empty());
  EXPECT_EQ(evaluate_in_main_window(app, "x").error(), "the event loop has ended");
}

TEST(LogBridgeTest, PushWaitingWhenTheLoopEndsIsReleased) {
  TestApp app;
  std::promise<void> release;
  std::shared_future<void> released = release.get_future().share();
  std::promise<void> busy;
  app.loop.post([&busy, released] {
    busy.set_value();
    released.wait();
  });
  busy.get_future().wait();
  auto pushed = std::async(std::launch::async, [&] { return evaluate_in_main_window(app, "x"); });
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  app.loop.end();  // the queued hand-over is destroyed unrun
  release.set_value();
  EXPECT_EQ(pushed.get().error(), "the event loop has ended");
}

TEST(LogBridgeTest, MissingOrRefusingMainWindowIsAnError) {
  TestApp without(false);
  EXPECT_EQ(evaluate_in_main_window(without, "x").error(), "no main window");
  push_docker_log(without, "dropped");  // nothing to report, nothing to crash

  TestApp refusing;
  refusing.main_view.refuse = true;
  EXPECT_EQ(evaluate_in_main_window(refusing, "x").error(), "the main window refused the script");
}

}  // namespace
}  // namespace kelu
