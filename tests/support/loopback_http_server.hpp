#pragma once

#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "support/test_certificate.hpp"

namespace kelu::testing {

// What the server does with one request.
struct HttpReply {
  std::string bytes;         // written exactly as they are
  bool stay_silent = false;  // afterwards keep the connection open, silent, until the server stops
  // When not empty: afterwards written again and again, until the client closes the connection
  // or the server stops (an answer without end).
  std::string endless{};
};

// An HTTP server on 127.0.0.1 (a free port), over TLS when given a certificate. Each
// connection is served by a thread of its own: it reads one request (its head and the
// Content-Length bytes of its body), records the exact bytes received, writes the handler's
// reply and closes the connection (or keeps it silently open). The handler runs on the
// connection's thread. Any thread may read the records; the destructor ends every connection.
class LoopbackHttpServer {
 public:
  using Handler = std::function<HttpReply(const std::string& request)>;

  explicit LoopbackHttpServer(Handler handler, const TestCertificate* certificate = nullptr);
  ~LoopbackHttpServer();
  LoopbackHttpServer(const LoopbackHttpServer&) = delete;
  LoopbackHttpServer& operator=(const LoopbackHttpServer&) = delete;

  // "http://127.0.0.1:{port}" or "https://127.0.0.1:{port}".
  std::string origin() const;
  // The bytes of each request received, in the order in which they were complete.
  std::vector<std::string> requests() const;
  // How many connections were accepted.
  int connections() const;
  // How many bytes of the replies were written so far.
  std::size_t bytes_written() const;
  // Waits up to `seconds` until `count` requests have been received.
  bool wait_for_requests(std::size_t count, int seconds) const;

 private:
  struct Tls;
  class Connection;

  void accept_loop();
  void serve(int fd);
  // Writes `bytes`, counted; false once the connection failed or the server stops.
  bool write(Connection& connection, std::string_view bytes);

  Handler handler_;
  std::unique_ptr<Tls> tls_;
  int listener_ = -1;
  int port_ = 0;
  mutable std::mutex mutex_;
  mutable std::condition_variable changed_;
  bool stopping_ = false;
  int connections_ = 0;
  std::size_t bytes_written_ = 0;
  std::vector<int> open_fds_;
  std::vector<std::string> requests_;
  std::vector<std::thread> threads_;
  std::thread acceptor_;
};

// A complete HTTP/1.1 response with "Content-Length" and "Connection: close"; the
// "Content-Type" header only when `content_type` is not empty.
std::string http_response(int status, std::string_view content_type, std::string_view body);

}  // namespace kelu::testing
