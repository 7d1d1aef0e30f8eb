// The instance channel over a Unix stream socket in a folder private to the user. A lock file
// (flock) tells which launch is the running instance; the socket carries each later launch's
// hand-over, answered with one receipt byte: taken, or "ending" to the successor that the
// instance is being passed to, which then tries the lock again. The kernel vouches for the
// peer's user and process (SO_PEERCRED) on both ends. Every descriptor is close-on-exec, so neither
// a successor nor WebKit's helper processes keep the lock or the socket alive.

#include <fcntl.h>
#include <glib-unix.h>
#include <glib.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <map>
#include <thread>

#include "shell/instance/single_instance.hpp"
#include "shell/linux.private_folder.hpp"

namespace kelu {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr char receipt = '\x01';
constexpr char ending_receipt = '\x02';
// How long a later launch keeps trying to reach a running instance that is still starting,
// and how long either end waits for the other once connected.
constexpr auto claim_patience = std::chrono::seconds(10);
constexpr unsigned connection_seconds = 5;

std::string cause(int error) { return std::strerror(error); }

Result<sockaddr_un> socket_address(const fs::path& path) {
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  const std::string text = path.string();
  if (text.size() >= sizeof address.sun_path) {
    return fail("The instance socket path " + text + " is too long");
  }
  std::memcpy(address.sun_path, text.c_str(), text.size() + 1);
  return address;
}

std::optional<ucred> peer_of(int fd) {
  ucred credentials{};
  socklen_t size = sizeof credentials;
  if (getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &credentials, &size) != 0) return std::nullopt;
  return credentials;
}

std::optional<std::uint32_t> peer_user(int fd) {
  const auto peer = peer_of(fd);
  return peer ? std::optional<std::uint32_t>(peer->uid) : std::nullopt;
}

class Descriptor {
 public:
  explicit Descriptor(int fd = -1) : fd_(fd) {}
  Descriptor(Descriptor&& other) noexcept : fd_(other.fd_) { other.fd_ = -1; }
  Descriptor& operator=(Descriptor&& other) noexcept {
    std::swap(fd_, other.fd_);
    return *this;
  }
  ~Descriptor() { reset(); }
  void reset() {
    if (fd_ >= 0) close(fd_);
    fd_ = -1;
  }
  int get() const { return fd_; }
  bool valid() const { return fd_ >= 0; }

 private:
  int fd_;
};

// How a later launch's hand-over went.
enum class Delivery {
  taken,          // the running instance has it
  not_listening,  // no instance listens (yet)
  ending,         // the running instance is passing the lock on to this launch
  unanswered,     // the instance took the connection but gave no receipt
};

Result<Delivery> hand_over(const sockaddr_un& address, const std::string& message,
                           std::uint32_t user) {
  Descriptor fd(socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
  if (!fd.valid()) return fail("Cannot open a socket: " + cause(errno));
  if (connect(fd.get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
    if (errno == ECONNREFUSED || errno == ENOENT) return Delivery::not_listening;
    return fail("Cannot reach the running instance: " + cause(errno));
  }
  if (peer_user(fd.get()) != user) return fail("The running instance belongs to another user");
  const timeval limit{connection_seconds, 0};
  setsockopt(fd.get(), SOL_SOCKET, SO_SNDTIMEO, &limit, sizeof limit);
  setsockopt(fd.get(), SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
  for (std::size_t sent = 0; sent < message.size();) {
    const ssize_t n = send(fd.get(), message.data() + sent, message.size() - sent, MSG_NOSIGNAL);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return Delivery::unanswered;
    sent += static_cast<std::size_t>(n);
  }
  char answer = 0;
  ssize_t n;
  do {
    n = recv(fd.get(), &answer, 1, 0);
  } while (n < 0 && errno == EINTR);
  if (n == 1 && answer == receipt) return Delivery::taken;
  if (n == 1 && answer == ending_receipt) return Delivery::ending;
  return Delivery::unanswered;
}

class UnixInstanceChannel : public InstanceChannel {
 public:
  UnixInstanceChannel(Descriptor lock, Descriptor listener, fs::path socket_path,
                      std::uint32_t user, std::function<void(Handover)> on_handover)
      : lock_(std::move(lock)),
        listener_(std::move(listener)),
        socket_path_(std::move(socket_path)),
        user_(user),
        on_handover_(std::move(on_handover)) {
    listen_source_ = g_unix_fd_add(listener_.get(), G_IO_IN, incoming, this);
  }
  ~UnixInstanceChannel() override { release(); }

  void pass_to(std::int64_t successor, std::function<void()> taken) override {
    successor_ = successor;
    on_taken_ = std::move(taken);
  }

  void release() override {
    while (!connections_.empty()) drop(connections_.begin()->first);
    if (listen_source_ != 0) g_source_remove(listen_source_);
    listen_source_ = 0;
    if (listener_.valid()) unlink(socket_path_.c_str());
    listener_.reset();
    lock_.reset();
  }

 private:
  struct Connection {
    UnixInstanceChannel* channel = nullptr;
    Descriptor fd;
    pid_t peer_process = 0;
    std::string received;
    std::size_t expected = handover_header_size;
    bool header_read = false;
    guint read_source = 0;
    guint deadline_source = 0;
  };

  static gboolean incoming(int, GIOCondition, gpointer self) {
    static_cast<UnixInstanceChannel*>(self)->accept_all();
    return G_SOURCE_CONTINUE;
  }

  void accept_all() {
    for (;;) {
      Descriptor fd(accept4(listener_.get(), nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC));
      if (!fd.valid()) return;  // EAGAIN, or a connection that went away meanwhile
      const auto peer = peer_of(fd.get());
      if (!peer || peer->uid != user_) continue;  // closed unanswered
      const int key = fd.get();
      auto connection = std::make_unique<Connection>();
      connection->channel = this;
      connection->peer_process = peer->pid;
      connection->fd = std::move(fd);
      connection->read_source =
          g_unix_fd_add(key, static_cast<GIOCondition>(G_IO_IN | G_IO_HUP | G_IO_ERR), readable,
                        connection.get());
      connection->deadline_source =
          g_timeout_add_seconds(connection_seconds, expired, connection.get());
      connections_.emplace(key, std::move(connection));
    }
  }

  static gboolean readable(int fd, GIOCondition, gpointer data) {
    static_cast<Connection*>(data)->channel->read_from(fd);
    return G_SOURCE_CONTINUE;
  }

  static gboolean expired(gpointer data) {
    auto* connection = static_cast<Connection*>(data);
    connection->deadline_source = 0;  // ends with this call
    connection->channel->drop(connection->fd.get());
    return G_SOURCE_REMOVE;
  }

  void read_from(int key) {
    Connection& c = *connections_.at(key);
    char buffer[4096];
    const std::size_t wanted = std::min(sizeof buffer, c.expected - c.received.size());
    const ssize_t n = recv(key, buffer, wanted, 0);
    if (n < 0 && (errno == EAGAIN || errno == EINTR)) return;
    if (n <= 0) return drop(key);  // gone before the message was complete
    c.received.append(buffer, static_cast<std::size_t>(n));
    if (c.received.size() < c.expected) return;
    if (!c.header_read) {
      const auto length = handover_body_length(c.received);
      if (!length) return drop(key);
      c.header_read = true;
      c.received.clear();
      c.expected = *length;
      return;
    }
    auto handover = decode_handover(c.received);
    const bool successor = handover && successor_ != 0 && c.peer_process == successor_;
    if (handover) (void)!send(key, successor ? &ending_receipt : &receipt, 1, MSG_NOSIGNAL);
    drop(key);
    if (successor) {
      auto taken = std::move(on_taken_);
      successor_ = 0;
      release();
      if (taken) taken();
    } else if (handover) {
      on_handover_(std::move(*handover));
    }
  }

  void drop(int key) {
    const auto it = connections_.find(key);
    if (it == connections_.end()) return;
    if (it->second->read_source != 0) g_source_remove(it->second->read_source);
    if (it->second->deadline_source != 0) g_source_remove(it->second->deadline_source);
    connections_.erase(it);
  }

  Descriptor lock_;
  Descriptor listener_;
  fs::path socket_path_;
  std::uint32_t user_;
  std::function<void(Handover)> on_handover_;
  std::int64_t successor_ = 0;
  std::function<void()> on_taken_;
  guint listen_source_ = 0;
  std::map<int, std::unique_ptr<Connection>> connections_;
};

Result<Descriptor> listen_on(const sockaddr_un& address) {
  unlink(address.sun_path);  // left by an instance that ended without removing it
  Descriptor fd(socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0));
  if (!fd.valid()) return fail("Cannot open a socket: " + cause(errno));
  if (bind(fd.get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
      listen(fd.get(), 16) != 0) {
    return fail(std::string("Cannot listen on ") + address.sun_path + ": " + cause(errno));
  }
  return fd;
}

}  // namespace

Result<InstanceClaim> claim_instance(const fs::path& folder, const Handover& launch,
                                     std::uint32_t user,
                                     std::function<void(Handover)> on_handover) {
  if (auto ready = prepare_private_folder(folder, "instance folder"); !ready) {
    return std::move(ready).take_error();
  }
  const fs::path socket_path = folder / "instance.sock";
  auto address = socket_address(socket_path);
  if (!address) return std::move(address).take_error();
  auto message = encode_handover(launch);
  if (!message) return std::move(message).take_error();

  const fs::path lock_path = folder / "instance.lock";
  Descriptor lock(open(lock_path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600));
  if (!lock.valid()) {
    return fail("Cannot open the instance lock " + lock_path.string() + ": " + cause(errno));
  }
  const auto deadline = Clock::now() + claim_patience;
  for (;;) {
    if (flock(lock.get(), LOCK_EX | LOCK_NB) == 0) {
      auto listener = listen_on(*address);
      if (!listener) return std::move(listener).take_error();
      return InstanceClaim{
          std::make_unique<UnixInstanceChannel>(std::move(lock), std::move(*listener), socket_path,
                                                user, std::move(on_handover)),
          std::nullopt};
    }
    if (errno != EWOULDBLOCK && errno != EINTR) {
      return fail("Cannot lock " + lock_path.string() + ": " + cause(errno));
    }
    auto handed = hand_over(*address, *message, user);
    if (!handed) return std::move(handed).take_error();
    if (*handed == Delivery::taken) return InstanceClaim{};
    if (*handed == Delivery::unanswered) {
      return InstanceClaim{nullptr, "it did not take this launch's hand-over"};
    }
    // The running instance has the lock but does not listen yet, or is passing it on to this
    // launch and about to give it up.
    if (Clock::now() > deadline) {
      return InstanceClaim{nullptr, "it did not listen for launches within " +
                                        std::to_string(claim_patience.count()) + " seconds"};
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
}

fs::path instance_folder(std::string_view identifier) {
  return fs::path(g_get_user_runtime_dir()) / std::string(identifier);
}

std::uint32_t current_user() { return geteuid(); }

}  // namespace kelu
