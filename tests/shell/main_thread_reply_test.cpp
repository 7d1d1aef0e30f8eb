// Tests of the page call replies that belong to the main thread, over the tests' event loop:
// whichever thread settles a call or lets go of its reply last, the reply is answered and
// released on the loop's thread, once.

#include "shell/main_thread_reply.hpp"

#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "support/test_app.hpp"

namespace kelu {
namespace {

using Steps = std::vector<std::string>;

enum class Where { main_thread, worker };

class MainThreadReplyTest : public ::testing::Test {
 protected:
  // A reply object of the toolkit as the tests stand it in (kept by the test, so that one left
  // to the end is no leak): it records its answer and its release, each with the thread it
  // happened on.
  struct Reply {
    MainThreadReplyTest& test;
  };

  void record(const std::string& step) {
    const std::lock_guard lock(mutex);
    steps.push_back(step + (loop.is_main_thread() ? " on the main thread" : " on a worker"));
  }
  Steps recorded() {
    const std::lock_guard lock(mutex);
    return std::exchange(steps, {});
  }

  // A responder over a held reply, made on the main thread as the page view makes it.
  void make_responder() {
    loop.run_and_wait([&] {
      auto held = main_thread_hold(
          &replies.emplace_back(Reply{*this}), [](Reply* reply) { reply->test.record("released"); },
          loop);
      responder.emplace(main_thread_responder(loop, [held](const Result<std::string>& answer) {
        held->test.record("answered " + (answer ? *answer : "error: " + answer.error()));
      }));
    });
  }

  void on(Where where, const std::function<void()>& work) {
    if (where == Where::main_thread) return loop.run_and_wait(work);
    std::thread(work).join();
  }

  // Runs what has been posted to the loop so far.
  void run_posted() {
    loop.run_and_wait([] {});
  }

  testing::TestEventLoop loop;
  std::mutex mutex;
  Steps steps;
  std::deque<Reply> replies;
  std::optional<Responder> responder;
};

TEST_F(MainThreadReplyTest, AnsweredAndReleasedOnTheMainThreadWhoeverSettlesOrLetsGoLast) {
  const Steps answered_and_released = {R"(answered "done" on the main thread)",
                                       "released on the main thread"};
  const struct {
    const char* name;
    Where settles;
    Where lets_go;
  } cases[] = {
      {"a synchronous command", Where::main_thread, Where::main_thread},
      // The answer is posted and runs first; the command's task lets go of the responder after.
      {"an asynchronous command", Where::worker, Where::worker},
      {"settled on a worker, let go on the main thread", Where::worker, Where::main_thread},
      {"settled on the main thread, let go on a worker", Where::main_thread, Where::worker},
  };
  for (const auto& c : cases) {
    make_responder();
    on(c.settles, [&] { responder->resolve(AnswerValue("done")); });
    run_posted();
    on(c.lets_go, [&] { responder.reset(); });
    run_posted();
    EXPECT_EQ(recorded(), answered_and_released) << c.name;
  }
}

TEST_F(MainThreadReplyTest, AResponderDroppedUnsettledOnAWorkerAnswersAndReleasesOnTheMainThread) {
  make_responder();
  on(Where::worker, [&] { responder.reset(); });
  run_posted();
  EXPECT_EQ(recorded(), (Steps{"answered error: the command ended without an answer on the main "
                               "thread",
                               "released on the main thread"}));
}

TEST_F(MainThreadReplyTest, AfterTheLoopHasEndedAReplyIsLeftRatherThanReleasedElsewhere) {
  make_responder();
  loop.end();
  on(Where::worker, [&] {
    responder->resolve(AnswerValue("late"));
    responder.reset();
  });
  EXPECT_EQ(recorded(), Steps{});
}

}  // namespace
}  // namespace kelu
