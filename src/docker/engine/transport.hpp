// The byte-stream connection to the Docker engine that each platform provides. One connection per
// coroutine.
#pragma once

#include <utility>  // boost 1.74 awaitable.hpp uses std::exchange without it

#include <boost/asio/any_io_executor.hpp>
#include <boost/asio/awaitable.hpp>
#include <boost/asio/buffer.hpp>
#include <boost/system/error_code.hpp>
#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

#include "result.hpp"

namespace kelu::docker {

// One byte-stream connection to the Docker engine (a local socket on Linux, the engine's named
// pipe on Windows). The platform's transport file implements it.
//
// Thread contract: one coroutine at a time uses a connection; close() may be called from a
// handler that runs on the connection's executor while a read or write of that coroutine is
// pending (the pending operation then completes with an error).
class EngineConnection {
 public:
  virtual ~EngineConnection() = default;

  // Writes all of `bytes`.
  virtual boost::asio::awaitable<boost::system::error_code> write(std::string_view bytes) = 0;
  // Reads at least one byte into `buffer`; end of stream is boost::asio::error::eof.
  virtual boost::asio::awaitable<std::pair<boost::system::error_code, std::size_t>> read_some(
      boost::asio::mutable_buffer buffer) = 0;
  // Closes the connection; idempotent.
  virtual void close() = 0;
};

// The engine's address on this platform: on Linux the socket path from DOCKER_HOST when it is a
// "unix://" address, else "/var/run/docker.sock". Reads the environment; any thread.
std::string default_engine_address();

// Opens a connection to the engine at `address` whose operations complete on `executor`.
// Fails with the transport's own description of the failure (for example "connect to
// /var/run/docker.sock: No such file or directory").
boost::asio::awaitable<Result<std::unique_ptr<EngineConnection>>> connect_engine(
    boost::asio::any_io_executor executor, const std::string& address);

}  // namespace kelu::docker
