/*
 * Listens on a Unix socket in a new temporary folder and runs a coroutine for each connection, all
 * on one thread. The constructor listens before it returns, so clients can connect at once. The
 * destructor stops and joins the thread before it removes the folder.
 */
#include "support/local_socket_server.hpp"

#include <unistd.h>

#include <boost/asio/co_spawn.hpp>
#include <boost/asio/detached.hpp>
#include <boost/asio/redirect_error.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <stdexcept>

namespace kelu::testing {

namespace asio = boost::asio;

LocalSocketServer::LocalSocketServer(const std::string& name, Serve serve)
    : serve_(std::move(serve)) {
  std::string pattern = "/tmp/kelu-" + name + "-XXXXXX";
  // mkdtemp replaces the X characters in place, so pattern then holds the real path.
  if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  folder_ = pattern;
  address_ = (folder_ / (name + ".sock")).string();
  acceptor_.open();
  acceptor_.bind(asio::local::stream_protocol::endpoint(address_));
  acceptor_.listen();
  // Spawned before the thread starts, because run() returns at once when it has no work.
  asio::co_spawn(context_, accept(), asio::detached);
  thread_ = std::thread([this] { context_.run(); });
}

LocalSocketServer::~LocalSocketServer() {
  context_.stop();
  thread_.join();
  std::error_code ignored;
  std::filesystem::remove_all(folder_, ignored);
}

asio::awaitable<void> LocalSocketServer::accept() {
  while (true) {
    boost::system::error_code error;
    Socket socket =
        co_await acceptor_.async_accept(asio::redirect_error(asio::use_awaitable, error));
    if (error) co_return;
    // Detached, so a long connection does not hold up the next accept.
    asio::co_spawn(context_, serve_(std::move(socket)), asio::detached);
  }
}

}  // namespace kelu::testing
