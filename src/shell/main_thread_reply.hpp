// Replies to page calls that belong to the main thread: the window toolkit's reply objects are
// answered and released there, whatever thread settles the call or drops the last hold of one.
// Any thread.

#pragma once

#include <functional>
#include <memory>
#include <string>
#include <utility>

#include "command_request.hpp"
#include "event_loop.hpp"
#include "result.hpp"

namespace kelu {

// A hold on `object` that any thread may share. Once the last hold is dropped, `release` runs
// on the main thread of `loop`: at once when that is where the hold is dropped, else posted to
// the loop. A release that can no longer run because the loop has ended is dropped with it, and
// the object is left to the end of the process; it is never released on another thread.
//
// Thread contract: any thread; `loop` must outlive every hold.
template <typename T, typename Release>
std::shared_ptr<T> main_thread_hold(T* object, Release release, EventLoop& loop) {
  return std::shared_ptr<T>(object, [&loop, release](T* held) {
    if (loop.is_main_thread()) return release(held);
    loop.post([held, release] { release(held); });
  });
}

// The responder of a page call whose `answer` runs on the main thread of `loop`: at once when
// the call is settled there, else posted to the loop. Copies of `answer` (and what they hold)
// are destroyed on whichever thread lets go of them last.
//
// Thread contract: any thread; `loop` must outlive the responder and its posted answer.
inline Responder main_thread_responder(EventLoop& loop,
                                       std::function<void(const Result<std::string>&)> answer) {
  return Responder([&loop, answer = std::move(answer)](Result<std::string> result) {
    if (loop.is_main_thread()) return answer(result);
    loop.post([answer, result = std::move(result)] { answer(result); });
  });
}

}  // namespace kelu
