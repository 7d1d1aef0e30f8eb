// A plug-in host for service tests that records events and the exit asked of it. Any thread.

#pragma once

#include <condition_variable>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "app_context.hpp"
#include "shell/plugin_host_stub.hpp"

namespace kelu::testing {

// A plug-in host with a context of the test's own that records the events raised through it and
// the exit asked of it. Any thread.
class FakePluginHost : public StubPluginHost {
 public:
  explicit FakePluginHost(AppContext context) : context_(std::move(context)) {}

  const AppContext& context() const override { return context_; }
  Result<void> emit(std::string_view event, const nlohmann::json& payload) override {
    const std::lock_guard lock(mutex_);
    events_.emplace_back(std::string(event), payload);
    return {};
  }
  void exit(int code) override {
    const std::lock_guard lock(mutex_);
    exit_code_ = code;
  }

  std::vector<std::pair<std::string, nlohmann::json>> events() const {
    const std::lock_guard lock(mutex_);
    return events_;
  }
  std::optional<int> exit_code() const {
    const std::lock_guard lock(mutex_);
    return exit_code_;
  }

 private:
  AppContext context_;
  mutable std::mutex mutex_;
  std::vector<std::pair<std::string, nlohmann::json>> events_;
  std::optional<int> exit_code_;
};

// The application's identity and updater settings, without assets.
inline AppContext plugin_test_context(std::string endpoint = "", std::string pubkey = "") {
  AppContext context;
  context.identity = {"Kelu AI", "KELU_AI", "0.2.1", "com.zorvane.tovak.desktop", "kelu-ai"};
  context.updater = {{std::move(endpoint)}, std::move(pubkey), "passive"};
  return context;
}

// Settles a call and lets the test wait for its answer: the reply text, or "error: " + text.
// The state outlives the waiter, so a late answer after a failed wait is harmless.
class AnswerWaiter {
 public:
  Responder responder() {
    return Responder([state = state_](Result<std::string> r) {
      const std::lock_guard lock(state->mutex);
      state->answer = r ? *r : "error: " + r.error();
      state->changed.notify_all();
    });
  }
  std::string wait() {
    std::unique_lock lock(state_->mutex);
    state_->changed.wait_for(lock, std::chrono::seconds(20),
                             [&] { return state_->answer.has_value(); });
    return state_->answer.value_or("no answer");
  }

 private:
  struct State {
    std::mutex mutex;
    std::condition_variable changed;
    std::optional<std::string> answer;
  };
  std::shared_ptr<State> state_ = std::make_shared<State>();
};

}  // namespace kelu::testing
