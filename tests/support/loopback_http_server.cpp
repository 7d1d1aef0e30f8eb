/*
 * Serves HTTP, plain or over TLS, on a loopback port, with one accepting thread and a further
 * thread for each connection. A connection carries one request: serve() reads it, records it,
 * wakes any waiters and writes what the handler returns. mutex_ guards the records, counters, open
 * descriptors and stopping_, and changed_ signals both new requests and the stop. The handler runs
 * outside the lock, so calls to it may overlap.
 */
#include "support/loopback_http_server.hpp"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <openssl/ssl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <stdexcept>

namespace kelu::testing {

// SSL_CTX_free accepts null, so this also cleans up when the constructor throws because no context
// could be made.
struct LoopbackHttpServer::Tls {
  SSL_CTX* context = nullptr;
  ~Tls() { SSL_CTX_free(context); }
};

// One accepted connection, plain or TLS.
class LoopbackHttpServer::Connection {
 public:
  // Does not own fd, which serve() closes. With TLS the handshake runs here and blocks until the
  // client has done its part; usable() tells whether it succeeded.
  Connection(int fd, SSL_CTX* tls) : fd_(fd) {
    if (!tls) return;
    ssl_ = SSL_new(tls);
    SSL_set_fd(ssl_, fd_);
    handshake_ok_ = SSL_accept(ssl_) == 1;
  }
  ~Connection() {
    if (ssl_) {
      // OpenSSL allows the closing message only after a completed handshake.
      if (handshake_ok_) SSL_shutdown(ssl_);
      SSL_free(ssl_);
    }
  }

  bool usable() const { return !ssl_ || handshake_ok_; }

  long read(char* buffer, std::size_t size) {
    if (ssl_) return SSL_read(ssl_, buffer, static_cast<int>(size));
    return ::recv(fd_, buffer, size, 0);
  }

  // How many of the bytes were written before the connection failed.
  std::size_t write(std::string_view bytes) {
    std::size_t written = 0;
    // One call may take only part of the bytes. MSG_NOSIGNAL makes a plain send to a closed
    // connection return an error instead of raising SIGPIPE.
    while (written < bytes.size()) {
      const std::string_view rest = bytes.substr(written);
      const long n = ssl_ ? SSL_write(ssl_, rest.data(), static_cast<int>(rest.size()))
                          : ::send(fd_, rest.data(), rest.size(), MSG_NOSIGNAL);
      if (n <= 0) break;
      written += static_cast<std::size_t>(n);
    }
    return written;
  }

 private:
  int fd_;
  SSL* ssl_ = nullptr;
  bool handshake_ok_ = false;
};

namespace {

// The Content-Length of a request head, 0 without one.
std::size_t content_length(std::string_view head) {
  // The leading line break ties the name to the start of a line, so "X-Content-Length:" does not
  // match.
  constexpr std::string_view kName = "\r\ncontent-length:";
  std::string lower(head);
  for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  const auto at = lower.find(kName);
  if (at == std::string::npos) return 0;
  // stoul skips the space and stops at the first character that is not a digit, so " 12\r\nhost:
  // a" gives 12.
  return std::stoul(lower.substr(at + kName.size()));
}

std::string reason_phrase(int status) {
  switch (status) {
    case 200:
      return "OK";
    case 302:
      return "Found";
    case 401:
      return "Unauthorized";
    case 500:
      return "Internal Server Error";
    default:
      return "Status";
  }
}

}  // namespace

LoopbackHttpServer::LoopbackHttpServer(Handler handler, const TestCertificate* certificate)
    : handler_(std::move(handler)) {
  if (certificate) {
    tls_ = std::make_unique<Tls>();
    tls_->context = SSL_CTX_new(TLS_server_method());
    if (!tls_->context ||
        SSL_CTX_use_certificate_file(tls_->context, certificate->certificate_file().c_str(),
                                     SSL_FILETYPE_PEM) != 1 ||
        SSL_CTX_use_PrivateKey_file(tls_->context, certificate->key_file().c_str(),
                                    SSL_FILETYPE_PEM) != 1) {
      throw std::runtime_error("loopback server: TLS set-up failed");
    }
  }
  listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  // The port stays zero, which asks the system for a free one; getsockname writes the chosen port
  // back for port_.
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  if (listener_ < 0 || ::bind(listener_, reinterpret_cast<sockaddr*>(&address), length) != 0 ||
      ::listen(listener_, 16) != 0 ||
      ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
    throw std::runtime_error("loopback server: cannot listen");
  }
  port_ = ntohs(address.sin_port);
  // Started after everything that can throw, since unwinding past a running std::thread would
  // terminate the program.
  acceptor_ = std::thread([this] { accept_loop(); });
}

LoopbackHttpServer::~LoopbackHttpServer() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
    // Wakes threads blocked on a client. Descriptors in the list are still open, because serve()
    // removes and closes them under this same lock.
    for (int fd : open_fds_) ::shutdown(fd, SHUT_RDWR);
  }
  changed_.notify_all();
  ::shutdown(listener_, SHUT_RDWR);
  // The acceptor adds to threads_, so it has to end before the list is walked. The lock is not
  // held here, as each serve() needs it to finish.
  acceptor_.join();
  for (auto& thread : threads_) thread.join();
  ::close(listener_);
}

std::string LoopbackHttpServer::origin() const {
  return std::string(tls_ ? "https" : "http") + "://127.0.0.1:" + std::to_string(port_);
}

std::vector<std::string> LoopbackHttpServer::requests() const {
  std::lock_guard lock(mutex_);
  return requests_;
}

std::size_t LoopbackHttpServer::bytes_written() const {
  std::lock_guard lock(mutex_);
  return bytes_written_;
}

int LoopbackHttpServer::connections() const {
  std::lock_guard lock(mutex_);
  return connections_;
}

// Counts all requests since the start, so ones that came before the call are included. False means
// the time ran out.
bool LoopbackHttpServer::wait_for_requests(std::size_t count, int seconds) const {
  std::unique_lock lock(mutex_);
  return changed_.wait_for(lock, std::chrono::seconds(seconds),
                           [&] { return requests_.size() >= count; });
}

void LoopbackHttpServer::accept_loop() {
  while (true) {
    const int fd = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
    if (fd < 0) return;
    // Checking stopping_ and listing the descriptor under one lock means that either this loop
    // sees the stop or the destructor sees the descriptor.
    std::lock_guard lock(mutex_);
    if (stopping_) {
      ::close(fd);
      return;
    }
    ++connections_;
    open_fds_.push_back(fd);
    threads_.emplace_back([this, fd] { serve(fd); });
  }
}

bool LoopbackHttpServer::write(Connection& connection, std::string_view bytes) {
  // Written without the lock, so a slow client does not block the others. Bytes of a partial write
  // still count, and a false result ends the endless loop in serve().
  const std::size_t written = connection.write(bytes);
  std::lock_guard lock(mutex_);
  bytes_written_ += written;
  return written == bytes.size() && !stopping_;
}

void LoopbackHttpServer::serve(int fd) {
  {
    // The inner block destroys the connection before fd is closed, because the TLS shutdown still
    // writes to it.
    Connection connection(fd, tls_ ? tls_->context : nullptr);
    std::string request;
    // npos stands for a head that is not complete yet. With the blank line found at 100 and a
    // Content-Length of 20, it becomes 124.
    std::size_t wanted = std::string::npos;
    char buffer[4096];
    while (connection.usable() && request.size() < wanted) {
      const long n = connection.read(buffer, sizeof buffer);
      if (n <= 0) break;
      request.append(buffer, static_cast<std::size_t>(n));
      const auto head_end = request.find("\r\n\r\n");
      if (wanted == std::string::npos && head_end != std::string::npos) {
        wanted = head_end + 4 + content_length(std::string_view(request).substr(0, head_end));
      }
    }
    // A client that leaves early or fails the handshake stays below wanted, so nothing is recorded
    // and the handler is not called.
    if (request.size() >= wanted) {
      {
        std::lock_guard lock(mutex_);
        requests_.push_back(request);
      }
      changed_.notify_all();
      const HttpReply reply = handler_(request);
      bool open = write(connection, reply.bytes);
      while (open && !reply.endless.empty()) open = write(connection, reply.endless);
      if (reply.stay_silent) {
        std::unique_lock lock(mutex_);
        // Keeps the connection open without sending more until the destructor sets stopping_.
        changed_.wait(lock, [&] { return stopping_; });
      }
    }
  }
  // Removing and closing under one lock keeps the destructor from shutting down a number the
  // system has given to another descriptor.
  std::lock_guard lock(mutex_);
  std::erase(open_fds_, fd);
  ::close(fd);
}

// The length is taken from the body, and an empty content type leaves that header out. A status
// without a phrase of its own, such as 404, gives "HTTP/1.1 404 Status".
std::string http_response(int status, std::string_view content_type, std::string_view body) {
  std::string response =
      "HTTP/1.1 " + std::to_string(status) + " " + reason_phrase(status) + "\r\n";
  if (!content_type.empty()) response += "Content-Type: " + std::string(content_type) + "\r\n";
  response += "Content-Length: " + std::to_string(body.size()) + "\r\nConnection: close\r\n\r\n";
  response += body;
  return response;
}

}  // namespace kelu::testing
