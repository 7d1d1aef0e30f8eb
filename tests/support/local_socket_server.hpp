#pragma once

#include <utility>  // boost 1.74 awaitable.hpp uses std::exchange without it

#include <boost/asio/awaitable.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/local/stream_protocol.hpp>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>

namespace kelu::testing {

// A Unix socket server in a fresh temporary folder, serving each connection with `serve` as a
// coroutine on one thread of its own. The test servers (stand-in engine, engine proxy) are
// built on it.
//
// Thread contract: construct and destroy on any thread; `serve` runs on the server's thread.
class LocalSocketServer {
 public:
  using Socket = boost::asio::local::stream_protocol::socket;
  using Serve = std::function<boost::asio::awaitable<void>(Socket)>;

  // Listens at once on "/tmp/kelu-{name}-XXXXXX/{name}.sock".
  LocalSocketServer(const std::string& name, Serve serve);
  // Stops serving (open connections end) and removes the folder.
  ~LocalSocketServer();

  const std::string& address() const { return address_; }

 private:
  boost::asio::awaitable<void> accept();

  Serve serve_;
  boost::asio::io_context context_;
  boost::asio::local::stream_protocol::acceptor acceptor_{context_};
  std::filesystem::path folder_;
  std::string address_;
  std::thread thread_;
};

}  // namespace kelu::testing
