// The engine's local socket on Linux: DOCKER_HOST when it names one, else the default socket.
#include <sys/un.h>
#include <boost/asio/connect.hpp>
#include <boost/asio/local/stream_protocol.hpp>
#include <boost/asio/redirect_error.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <cstdlib>

#include "docker/engine/stream_connection.hpp"
#include "docker/engine/transport.hpp"

namespace kelu::docker {
namespace {

namespace asio = boost::asio;
using boost::system::error_code;
using Socket = asio::local::stream_protocol::socket;

class UnixConnection : public StreamConnection<Socket> {
 public:
  using StreamConnection::StreamConnection;

  void close() override {
    error_code ignored;
    stream_.shutdown(Socket::shutdown_both, ignored);
    stream_.close(ignored);
  }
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
