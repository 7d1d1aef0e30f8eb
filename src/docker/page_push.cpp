#include "docker/page_push.hpp"

#include <boost/asio/any_io_executor.hpp>
#include <boost/asio/async_result.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/this_coro.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <functional>
#include <optional>

#include "app_util.hpp"

namespace kelu::docker {
namespace {

namespace asio = boost::asio;

// Resumes the waiting coroutine exactly once: when the push has run, or when the event loop
// destroys the push unrun.
template <typename Handler>
class Resumption {
 public:
  Resumption(Handler handler, asio::any_io_executor executor)
      : handler_(std::move(handler)), executor_(std::move(executor)) {}
  Resumption(const Resumption&) = delete;
  Resumption& operator=(const Resumption&) = delete;
  ~Resumption() { resume(); }

  void resume() {
    if (!handler_) return;
    asio::post(executor_, std::move(*handler_));
    handler_.reset();
  }

 private:
  std::optional<Handler> handler_;
  asio::any_io_executor executor_;
};

// Runs `push` on the main thread and completes on `executor`. Not a coroutine itself: GCC 12
// moves a coroutine's parameters wrongly when a lambda inside the coroutine captures them, so
// the lambdas that carry the push live in plain functions.
asio::awaitable<void> on_main_thread(asio::any_io_executor executor, std::shared_ptr<AppHandle> app,
                                     std::function<void(AppHandle&)> push) {
  return asio::async_initiate<decltype(asio::use_awaitable), void()>(
      [executor = std::move(executor), app = std::move(app),
       push = std::move(push)](auto handler) mutable {
        using Handler = decltype(handler);
        auto resumption = std::make_shared<Resumption<Handler>>(std::move(handler), executor);
        EventLoop& loop = app->event_loop();
        loop.post([app, push = std::move(push), resumption] {
          push(*app);
          resumption->resume();
        });
      },
      asio::use_awaitable);
}

std::function<void(AppHandle&)> hook_push(void (*hook)(AppHandle&, std::string), std::string text) {
  return [hook, text = std::move(text)](AppHandle& app) mutable { hook(app, std::move(text)); };
}

}  // namespace

asio::awaitable<void> push_log(std::shared_ptr<AppHandle> app, std::string text) {
  const auto executor = co_await asio::this_coro::executor;
  co_await on_main_thread(executor, std::move(app), hook_push(&push_docker_log, std::move(text)));
}

asio::awaitable<void> push_pulling_log(std::shared_ptr<AppHandle> app, std::string text) {
  const auto executor = co_await asio::this_coro::executor;
  co_await on_main_thread(executor, std::move(app),
                          hook_push(&push_docker_pulling_log, std::move(text)));
}

}  // namespace kelu::docker
