// Tests of the "single-instance" and "deep-link" plug-ins wired as the application wires them.

#include "shell/instance/single_instance_service.hpp"

#include <glib.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <future>

#include "shell/instance/deep_link_service.hpp"
#include "support/recording_window.hpp"

namespace kelu {
namespace {

namespace fs = std::filesystem;

const std::string link = "kelu-ai-desktop://login/callback?token=t";

// The application as the plug-in services see it, with a window "main" once `main` is set.
class RecordingHost : public PluginHost {
 public:
  RecordingHost() {
    context_.identity.identifier = "com.example.instance-test";
    context_.deep_link_schemes = {"kelu-ai-desktop"};
  }
  const AppContext& context() const override { return context_; }
  std::shared_ptr<AppHandle> app_handle() override { return nullptr; }
  NativeWindow* window(std::string_view label) override { return label == "main" ? main : nullptr; }
  Result<void> emit(std::string_view event, const nlohmann::json& payload) override {
    events.emplace_back(std::string(event), payload);
    return {};
  }
  void exit(int code) override { exit_code = code; }
  void set_external_opener(std::function<void(const std::string&)>) override {}
  void set_page_dialogs(
      std::function<void(const PageDialog&, std::function<void(bool)>)>) override {}
  void set_tray_presence(std::function<bool()>) override {}
  bool tray_shows_icon() const override { return tray_shown; }

  NativeWindow* main = nullptr;
  bool tray_shown = true;
  std::vector<std::pair<std::string, nlohmann::json>> events;
  std::optional<int> exit_code;

 private:
  AppContext context_;
};

// The running instance's services, wired as the application wires them.
struct RunningInstance {
  RecordingHost host;
  std::shared_ptr<DeepLinkService> deep_links = std::make_shared<DeepLinkService>();
  SingleInstanceService instance{
      {"/", {"/opt/KELU_AI"}}, [this](PluginHost& h, const Handover& handover) {
        deep_links->forward(handover.arguments);
        single_instance_callback(h, handover.arguments, handover.working_directory);
      }};

  void start() {
    deep_links->start(host);
    instance.start(host);
  }
};

class SingleInstanceServiceTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    char pattern[] = "/tmp/kelu-instance-service-test-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    runtime_dir = pattern;
    // Read once per process by GLib: set before any instance folder is asked for.
    setenv("XDG_RUNTIME_DIR", runtime_dir.c_str(), 1);
  }
  static void TearDownTestSuite() { fs::remove_all(runtime_dir); }

  // A later launch through the service, on a thread of its own while this thread serves the
  // running instance. Answers the exit code the later launch asked for.
  std::optional<int> later_launch(std::vector<std::string> arguments) {
    auto later = std::async(std::launch::async, [arguments] {
      RecordingHost host;
      SingleInstanceService service({"/somewhere", arguments}, [](PluginHost&, const Handover&) {});
      service.start(host);
      return host.exit_code;
    });
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(8);
    while (later.wait_for(std::chrono::milliseconds(2)) != std::future_status::ready &&
           std::chrono::steady_clock::now() < deadline) {
      while (g_main_context_iteration(nullptr, FALSE)) {
      }
    }
    return later.get();
  }

  static inline fs::path runtime_dir;
};

TEST_F(SingleInstanceServiceTest, LaterLaunchesEndWithZeroAndWaitForTheMainWindow) {
  RunningInstance running;
  running.start();
  EXPECT_EQ(running.host.exit_code, std::nullopt);
  EXPECT_TRUE(fs::exists(instance_folder("com.example.instance-test") / "instance.sock"));

  // Before the window "main" exists, hand-overs wait, in order.
  EXPECT_EQ(later_launch({"/opt/KELU_AI", link}), 0);
  EXPECT_EQ(later_launch({"/opt/KELU_AI"}), 0);
  EXPECT_TRUE(running.host.events.empty());

  testing::RecordingWindow window;
  running.host.main = &window;
  running.instance.main_window_created(running.host);
  ASSERT_EQ(running.host.events.size(), 1u);
  EXPECT_EQ(running.host.events[0].first, "deep-link://new-url");
  EXPECT_EQ(running.host.events[0].second, nlohmann::json::array({link}));
  EXPECT_EQ(window.actions, (std::vector<std::string>{"focus", "focus"}));
  EXPECT_EQ(running.deep_links->current(), link);

  // Once it exists, each hand-over is taken as it arrives; a later link replaces the current.
  const std::string other = "kelu-ai-desktop://login/callback?token=u";
  EXPECT_EQ(later_launch({"/opt/KELU_AI", other, "extra"}), 0);
  EXPECT_EQ(later_launch({"/opt/KELU_AI", other}), 0);
  EXPECT_EQ(running.host.events.size(), 2u);
  EXPECT_EQ(running.deep_links->current(), other);
  EXPECT_EQ(window.actions.size(), 4u);
  EXPECT_FALSE(window.visible);

  // Without a tray icon the window has no other way back: the hand-over brings it up.
  running.host.tray_shown = false;
  EXPECT_EQ(later_launch({"/opt/KELU_AI"}), 0);
  EXPECT_EQ(window.actions.back(), "present");
  EXPECT_TRUE(window.visible);
}

// The successor is this test's own process (the instance tells launches apart by process).
TEST_F(SingleInstanceServiceTest, PassesTheInstanceToTheSuccessorOnceItTakesIt) {
  RunningInstance running;
  running.start();
  bool taken = false;
  ASSERT_TRUE(running.instance.pass_to(getpid(), [&] { taken = true; }));
  running.instance.keep();  // the first successor ended early: hand-overs are taken again
  EXPECT_EQ(later_launch({"/opt/KELU_AI", link}), 0);
  EXPECT_FALSE(taken);

  ASSERT_TRUE(running.instance.pass_to(getpid(), [&] { taken = true; }));
  auto successor = std::async(std::launch::async, [] {
    auto instance = std::make_unique<RunningInstance>();
    instance->start();
    return instance;
  });
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(8);
  while (successor.wait_for(std::chrono::milliseconds(2)) != std::future_status::ready &&
         std::chrono::steady_clock::now() < deadline) {
    while (g_main_context_iteration(nullptr, FALSE)) {
    }
  }
  const auto successor_instance = successor.get();
  EXPECT_TRUE(taken);
  EXPECT_EQ(successor_instance->host.exit_code, std::nullopt);  // it runs as the instance now
  EXPECT_TRUE(fs::exists(instance_folder("com.example.instance-test") / "instance.sock"));
}

TEST_F(SingleInstanceServiceTest, ALaunchThatFindsTheHolderSilentEndsNonZero) {
  // The holder takes connections only from another user: this process's launch is never
  // answered.
  auto holder = claim_instance(instance_folder("com.example.instance-test"), {"/", {"/x"}},
                               current_user() + 1, [](Handover) {});
  ASSERT_TRUE(holder && holder->channel);
  EXPECT_EQ(later_launch({"/opt/KELU_AI"}), silent_holder_exit_code);
}

}  // namespace
}  // namespace kelu
