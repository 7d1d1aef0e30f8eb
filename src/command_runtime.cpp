// The command runtime: its io_context and the worker threads that run it.
#include "command_runtime.hpp"

namespace kelu {

CommandRuntime::~CommandRuntime() {
  if (!workers_) return;
  workers_->guard.reset();
  workers_->context.stop();
  for (auto& thread : workers_->threads) thread.join();
}

boost::asio::io_context& CommandRuntime::context() {
  std::call_once(once_, [this] {
    workers_ = std::make_unique<Workers>();
    const unsigned count = std::max(1u, std::thread::hardware_concurrency());
    for (unsigned i = 0; i < count; ++i) {
      workers_->threads.emplace_back([context = &workers_->context] { context->run(); });
    }
    started_ = true;
  });
  return workers_->context;
}

bool CommandRuntime::started() const { return started_; }

}  // namespace kelu
