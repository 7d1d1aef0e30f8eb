// Page log pushes for coroutines on the command runtime. Any executor; the push runs on the main
// thread.
#pragma once

#include <utility>  // boost 1.74 awaitable.hpp uses std::exchange without it

#include <boost/asio/awaitable.hpp>
#include <memory>
#include <string>
#include <vector>

#include "app_handle.hpp"

namespace kelu::docker {

// Page log pushes for coroutines on the command runtime. The push itself runs on the main
// thread (push_docker_log / push_docker_pulling_log); the coroutine resumes once the script
// has been handed to the web view, or once the event loop has dropped the push. The worker
// thread is free meanwhile, so a busy window slows the pushing task and no other task.
// Pushes awaited one after another reach the page in that order.
//
// Thread contract: call from a coroutine on any Asio executor.
boost::asio::awaitable<void> push_log(std::shared_ptr<AppHandle> app, std::string text);
boost::asio::awaitable<void> push_pulling_log(std::shared_ptr<AppHandle> app, std::string text);

// Several page log lines (handleDockerLogs) in one hand-over to the main thread, in order.
boost::asio::awaitable<void> push_logs(std::shared_ptr<AppHandle> app,
                                       std::vector<std::string> texts);

}  // namespace kelu::docker
