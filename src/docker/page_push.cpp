// Page log pushes from coroutines, handed over to the main thread.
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

asio::awaitable<void> on_main_thread(std::shared_ptr<AppHandle> app,
                                     std::function<void(AppHandle&)> push) {
  const auto executor = co_await asio::this_coro::executor;
  co_await asio::async_initiate<decltype(asio::use_awaitable), void()>(
      [&](auto handler) {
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

}  // namespace

// (Not coroutines themselves: GCC 12 destroys a coroutine's moved-into lambda capture twice.)
asio::awaitable<void> push_log(std::shared_ptr<AppHandle> app, std::string text) {
  return on_main_thread(std::move(app), [text = std::move(text)](AppHandle& app) mutable {
    push_docker_log(app, std::move(text));
  });
}

asio::awaitable<void> push_pulling_log(std::shared_ptr<AppHandle> app, std::string text) {
  return on_main_thread(std::move(app), [text = std::move(text)](AppHandle& app) mutable {
    push_docker_pulling_log(app, std::move(text));
  });
}

}  // namespace kelu::docker

namespace kelu::docker {

asio::awaitable<void> push_logs(std::shared_ptr<AppHandle> app, std::vector<std::string> texts) {
  return on_main_thread(std::move(app), [texts = std::move(texts)](AppHandle& app) mutable {
    for (std::string& text : texts) push_docker_log(app, std::move(text));
  });
}

}  // namespace kelu::docker
