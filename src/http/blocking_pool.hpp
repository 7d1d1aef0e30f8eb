// A few threads for blocking calls (the HTTP client's), kept off the command runtime's workers. Any
// thread.
#pragma once

#include <utility>  // boost 1.74 awaitable.hpp uses std::exchange without it

#include <atomic>
#include <boost/asio/async_result.hpp>
#include <boost/asio/awaitable.hpp>
#include <boost/asio/dispatch.hpp>
#include <boost/asio/execution_context.hpp>
#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/thread_pool.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <exception>
#include <optional>
#include <type_traits>

namespace kelu {

// A few threads for calls into blocking libraries, so that such a call never holds a worker of
// the command runtime. One pool belongs to each io_context, as a service of it: created at its
// first use, and stopped when the context shuts down, after which `stopping()` is true so that
// long calls give up, and the calls still running are waited for. Any thread.
class BlockingPool : public boost::asio::execution_context::service {
 public:
  using key_type = BlockingPool;
  static inline boost::asio::execution_context::id id;

  explicit BlockingPool(boost::asio::execution_context& context);

  boost::asio::thread_pool::executor_type executor() { return threads_.get_executor(); }
  const std::atomic<bool>& stopping() const { return stopping_; }

 private:
  void shutdown() override;

  std::atomic<bool> stopping_{false};
  boost::asio::thread_pool threads_;
};

// The value of a blocking call, out of the optional that carried it.
template <typename Value>
boost::asio::awaitable<Value> unwrap_blocking_result(
    boost::asio::awaitable<std::optional<Value>> pending) {
  std::optional<Value> value = co_await std::move(pending);
  co_return std::move(*value);
}

// Runs `work(stopping)` on the blocking pool of `executor`'s io_context and completes on
// `executor` with its result; `stopping` turns true when the context shuts down. Await it from
// a coroutine running on `executor`; an exception of `work` is rethrown there.
template <typename Work>
auto run_blocking(boost::asio::any_io_executor executor, Work work)
    -> boost::asio::awaitable<std::invoke_result_t<Work&, const std::atomic<bool>&>> {
  using Value = std::invoke_result_t<Work&, const std::atomic<bool>&>;
  // The value travels in an optional: an exception comes with an empty one.
  using Signature = void(std::exception_ptr, std::optional<Value>);
  auto initiate = [executor](auto handler, Work work) {
    auto& pool = boost::asio::use_service<BlockingPool>(
        boost::asio::query(executor, boost::asio::execution::context));
    boost::asio::post(
        pool.executor(), [&pool, executor, handler = std::move(handler), work = std::move(work),
                          pending = boost::asio::make_work_guard(executor)]() mutable {
          std::exception_ptr error;
          std::optional<Value> value;
          try {
            value.emplace(work(pool.stopping()));
          } catch (...) {
            error = std::current_exception();
          }
          boost::asio::dispatch(
              executor, [handler = std::move(handler), error, value = std::move(value)]() mutable {
                std::move(handler)(error, std::move(value));
              });
        });
  };
  return unwrap_blocking_result(
      boost::asio::async_initiate<decltype(boost::asio::use_awaitable), Signature>(
          std::move(initiate), boost::asio::use_awaitable, std::move(work)));
}

}  // namespace kelu
