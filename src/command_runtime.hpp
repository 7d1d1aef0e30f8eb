// The runtime of the asynchronous page commands. Any thread.
#pragma once

#include <atomic>
#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/io_context.hpp>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace kelu {

// The multi-threaded runtime of the asynchronous commands: one io_context run by one worker
// per logical CPU (at least one), created at its first use and kept until it is destroyed.
// Any thread.
class CommandRuntime {
 public:
  CommandRuntime() = default;
  CommandRuntime(const CommandRuntime&) = delete;
  CommandRuntime& operator=(const CommandRuntime&) = delete;
  // Stops the workers and waits for them.
  ~CommandRuntime();

  // The runtime's context, created on the first call; concurrent first calls create it once.
  boost::asio::io_context& context();

  // Whether the first use has happened.
  bool started() const;

 private:
  struct Workers {
    boost::asio::io_context context;
    boost::asio::executor_work_guard<boost::asio::io_context::executor_type> guard{
        context.get_executor()};
    std::vector<std::thread> threads;
  };

  mutable std::once_flag once_;
  std::unique_ptr<Workers> workers_;
  std::atomic<bool> started_{false};
};

}  // namespace kelu
