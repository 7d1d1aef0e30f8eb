// An engine connection over an Asio byte stream, shared by the platforms' transports. One
// connection per coroutine.
#pragma once

#include <boost/asio/redirect_error.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <boost/asio/write.hpp>
#include <utility>

#include "docker/engine/transport.hpp"

namespace kelu::docker {

// An engine connection over an Asio byte stream (a local socket, a pipe handle); the platform's
// transport file adds how the stream closes and how its end of stream is reported. Thread
// contract: that of EngineConnection.
template <typename Stream>
class StreamConnection : public EngineConnection {
 public:
  explicit StreamConnection(Stream stream) : stream_(std::move(stream)) {}

  boost::asio::awaitable<boost::system::error_code> write(std::string_view bytes) override {
    boost::system::error_code error;
    co_await boost::asio::async_write(
        stream_, boost::asio::buffer(bytes.data(), bytes.size()),
        boost::asio::redirect_error(boost::asio::use_awaitable, error));
    co_return error;
  }

  boost::asio::awaitable<std::pair<boost::system::error_code, std::size_t>> read_some(
      boost::asio::mutable_buffer buffer) override {
    boost::system::error_code error;
    const std::size_t read = co_await stream_.async_read_some(
        buffer, boost::asio::redirect_error(boost::asio::use_awaitable, error));
    co_return std::pair(read_error(error), read);
  }

 protected:
  // A read's error as the connection reports it: the stream's end as boost::asio::error::eof.
  virtual boost::system::error_code read_error(boost::system::error_code error) const {
    return error;
  }

  Stream stream_;
};

}  // namespace kelu::docker
