#include "support/stand_in_engine.hpp"

#include <utility>  // boost 1.74 awaitable.hpp uses std::exchange without it

#include <boost/asio/local/stream_protocol.hpp>
#include <boost/asio/redirect_error.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/this_coro.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <boost/asio/write.hpp>
#include <mutex>

#include "support/local_socket_server.hpp"

namespace kelu::testing {
namespace {

namespace asio = boost::asio;
using Socket = asio::local::stream_protocol::socket;
using boost::system::error_code;

std::string status_line(unsigned status) {
  return "HTTP/1.1 " + std::to_string(status) + " Scripted\r\n";
}

// The length of the request's head and body once `bytes` holds all of it, else 0.
std::size_t complete_request(const std::string& bytes) {
  const auto head_end = bytes.find("\r\n\r\n");
  if (head_end == std::string::npos) return 0;
  std::size_t length = 0;
  const auto field = bytes.find("Content-Length: ");
  if (field != std::string::npos && field < head_end) {
    length = std::stoul(bytes.substr(field + 16));
  }
  const std::size_t total = head_end + 4 + length;
  return bytes.size() >= total ? total : 0;
}

}  // namespace

struct StandInEngine::Impl {
  mutable std::mutex mutex;
  std::deque<Answer> answers;
  std::vector<std::string> requests;
  std::unique_ptr<LocalSocketServer> server;  // last: it stops before the rest goes

  Answer next_answer() {
    std::lock_guard lock(mutex);
    if (answers.empty()) return reply(500, R"({"message":"no scripted answer"})");
    Answer answer = answers.front();
    if (answers.size() > 1) answers.pop_front();
    return answer;
  }

  asio::awaitable<void> serve(Socket socket) {
    std::string bytes;
    char buffer[4096];
    std::size_t length = 0;
    while ((length = complete_request(bytes)) == 0) {
      error_code error;
      const std::size_t read = co_await socket.async_read_some(
          asio::buffer(buffer), asio::redirect_error(asio::use_awaitable, error));
      if (error) co_return;
      bytes.append(buffer, read);
    }
    {
      std::lock_guard lock(mutex);
      requests.push_back(bytes.substr(0, length));
    }
    const Answer answer = next_answer();
    asio::steady_timer timer(co_await asio::this_coro::executor);
    for (std::size_t i = 0; i < answer.pieces.size(); ++i) {
      if (i > 0 && answer.pause.count() > 0) {
        timer.expires_after(answer.pause);
        error_code ignored;
        co_await timer.async_wait(asio::redirect_error(asio::use_awaitable, ignored));
      }
      error_code error;
      co_await asio::async_write(socket, asio::buffer(answer.pieces[i]),
                                 asio::redirect_error(asio::use_awaitable, error));
      if (error) co_return;
    }
    if (answer.hold_open) {  // until the client closes its end
      error_code error;
      while (!error) {
        co_await socket.async_read_some(asio::buffer(buffer),
                                        asio::redirect_error(asio::use_awaitable, error));
      }
    }
  }
};

StandInEngine::StandInEngine() : impl_(std::make_unique<Impl>()) {
  impl_->server = std::make_unique<LocalSocketServer>(
      "stand-in", [impl = impl_.get()](LocalSocketServer::Socket socket) {
        return impl->serve(std::move(socket));
      });
  address_ = impl_->server->address();
}

StandInEngine::~StandInEngine() = default;

void StandInEngine::answer_with(std::vector<Answer> answers) {
  std::lock_guard lock(impl_->mutex);
  impl_->answers.assign(answers.begin(), answers.end());
}

std::vector<std::string> StandInEngine::requests() const {
  std::lock_guard lock(impl_->mutex);
  return impl_->requests;
}

StandInEngine::Answer StandInEngine::reply(unsigned status, std::string body,
                                           std::string content_type) {
  std::string head = status_line(status);
  if (!content_type.empty()) head += "Content-Type: " + content_type + "\r\n";
  head += "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n";
  return Answer{{head + body}};
}

StandInEngine::Answer StandInEngine::chunked(unsigned status, std::vector<std::string> chunks,
                                             std::chrono::milliseconds pause) {
  Answer answer;
  answer.pause = pause;
  answer.pieces.push_back(status_line(status) +
                          "Content-Type: application/json\r\nTransfer-Encoding: chunked\r\n\r\n");
  for (const std::string& chunk : chunks) {
    char size[32];
    std::snprintf(size, sizeof size, "%zx\r\n", chunk.size());
    answer.pieces.push_back(size + chunk + "\r\n");
  }
  answer.pieces.push_back("0\r\n\r\n");
  return answer;
}

}  // namespace kelu::testing
