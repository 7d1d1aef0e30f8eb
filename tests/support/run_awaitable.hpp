#pragma once

#include <utility>  // boost 1.74 awaitable.hpp uses std::exchange without it

#include <boost/asio/awaitable.hpp>
#include <boost/asio/co_spawn.hpp>
#include <boost/asio/detached.hpp>
#include <boost/asio/io_context.hpp>
#include <future>
#include <optional>

namespace kelu::testing {

// Runs a coroutine on `context` (run by other threads) and waits for its value. Any thread but
// the context's own.
template <typename T>
T run_awaitable(boost::asio::io_context& context, boost::asio::awaitable<T> task) {
  std::promise<T> done;
  auto answered = done.get_future();
  boost::asio::co_spawn(
      context,
      [&done, task = std::move(task)]() mutable -> boost::asio::awaitable<void> {
        done.set_value(co_await std::move(task));
      },
      boost::asio::detached);
  return answered.get();
}

}  // namespace kelu::testing
