#include <sys/un.h>
#include <boost/asio/connect.hpp>
#include <boost/asio/local/stream_protocol.hpp>
#include <boost/asio/redirect_error.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <boost/asio/write.hpp>
#include <cstdlib>

#include "docker/transport.hpp"

namespace kelu::docker {
namespace {

namespace asio = boost::asio;
using boost::system::error_code;
using Socket = asio::local::stream_protocol::socket;

class UnixConnection : public EngineConnection {
 public:
  explicit UnixConnection(Socket socket) : socket_(std::move(socket)) {}

  asio::awaitable<error_code> write(std::string_view bytes) override {
    error_code error;
    co_await asio::async_write(socket_, asio::buffer(bytes.data(), bytes.size()),
                               asio::redirect_error(asio::use_awaitable, error));
    co_return error;
  }

  asio::awaitable<std::pair<error_code, std::size_t>> read_some(
      asio::mutable_buffer buffer) override {
    error_code error;
    const std::size_t read =
        co_await socket_.async_read_some(buffer, asio::redirect_error(asio::use_awaitable, error));
    co_return std::pair(error, read);
  }

  void close() override {
    error_code ignored;
    socket_.shutdown(Socket::shutdown_both, ignored);
    socket_.close(ignored);
  }

 private:
  Socket socket_;
};

}  // namespace

std::string default_engine_address() {
  constexpr std::string_view scheme = "unix://";
  const char* host = std::getenv("DOCKER_HOST");
  if (host != nullptr && std::string_view(host).starts_with(scheme)) {
    return std::string(std::string_view(host).substr(scheme.size()));
  }
  return "/var/run/docker.sock";
}

asio::awaitable<Result<std::unique_ptr<EngineConnection>>> connect_engine(
    asio::any_io_executor executor, const std::string& address) {
  if (address.empty() || address.size() >= sizeof(sockaddr_un{}.sun_path)) {
    co_return fail("error trying to connect to " + address + ": invalid socket path");
  }
  Socket socket(executor);
  error_code error;
  co_await socket.async_connect(asio::local::stream_protocol::endpoint(address),
                                asio::redirect_error(asio::use_awaitable, error));
  if (error) {
    co_return fail("error trying to connect to " + address + ": " + error.message());
  }
  co_return std::unique_ptr<EngineConnection>(std::make_unique<UnixConnection>(std::move(socket)));
}

}  // namespace kelu::docker
