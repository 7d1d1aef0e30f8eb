// A file copied out of a container: the engine's tar archive streamed to a reader thread.
#include "docker/containers/container_download.hpp"

#include <boost/asio/redirect_error.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/this_coro.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

#include "docker/containers/tar_utils.hpp"
#include "docker/engine/docker_names.hpp"

namespace kelu::docker {
namespace {

namespace asio = boost::asio;
using Bytes = std::vector<std::uint8_t>;

// Pieces of the archive held for the reader at most; beyond this the download waits.
constexpr std::size_t kMostQueued = 4 * 1024 * 1024;
// How often the download looks again while the reader catches up.
constexpr auto kCatchUpPause = std::chrono::milliseconds(1);

// The failure of the engine or of the archive's body.
std::string docker_error(const std::string& cause) { return "Docker error: " + cause; }

EngineRequest archive_request(const std::string& container, const std::string& path) {
  return engine_request("GET", "/containers/" + container + "/archive", {{"path", path}});
}

// The archive's pieces on their way from the download (on the command runtime, which never
// blocks here) to the archive reader (on a thread of its own, which waits for them), and the
// reader's answer on its way back. Any thread.
class ArchivePipe {
 public:
  // The download's side.
  bool has_room() const {
    std::lock_guard lock(mutex_);
    return queued_ < kMostQueued;
  }
  void push(std::string piece) {
    std::lock_guard lock(mutex_);
    queued_ += piece.size();
    pieces_.push_back(std::move(piece));
    arrived_.notify_one();
  }
  void end(std::optional<std::string> failure = std::nullopt) {
    std::lock_guard lock(mutex_);
    ended_ = true;
    failure_ = std::move(failure);
    arrived_.notify_one();
  }
  bool answered() const {
    std::lock_guard lock(mutex_);
    return answer_.has_value();
  }
  Result<Bytes> take_answer() {
    std::lock_guard lock(mutex_);
    return std::move(*answer_);
  }

  // The reader's side.
  Result<std::optional<std::string>> next_piece() {
    std::unique_lock lock(mutex_);
    arrived_.wait(lock, [&] { return !pieces_.empty() || ended_; });
    if (!pieces_.empty()) {
      std::string piece = std::move(pieces_.front());
      pieces_.pop_front();
      queued_ -= piece.size();
      return std::optional(std::move(piece));
    }
    if (failure_) return fail(*failure_);
    return std::optional<std::string>();
  }
  void answer(Result<Bytes> answer) {
    std::lock_guard lock(mutex_);
    answer_.emplace(std::move(answer));
  }

 private:
  mutable std::mutex mutex_;
  std::condition_variable arrived_;
  std::deque<std::string> pieces_;
  std::size_t queued_ = 0;
  bool ended_ = false;
  std::optional<std::string> failure_;
  std::optional<Result<Bytes>> answer_;
};

// The answer of the reader thread; an exception ends here as a failure.
Result<Bytes> read_first_entry(ArchivePipe& pipe) {
  try {
    return extract_first_entry([&] { return pipe.next_piece(); });
  } catch (const std::exception& e) {
    return fail(std::string("the archive could not be read: ") + e.what());
  }
}

// The reader thread, ended on every way out of the download: told that no more pieces come,
// it finishes at once, and it is joined.
class ArchiveReader {
 public:
  explicit ArchiveReader(std::shared_ptr<ArchivePipe> pipe)
      : pipe_(pipe), thread_([pipe] { pipe->answer(read_first_entry(*pipe)); }) {}
  ArchiveReader(const ArchiveReader&) = delete;
  ArchiveReader& operator=(const ArchiveReader&) = delete;
  ~ArchiveReader() {
    pipe_->end(docker_error("the download ended"));
    thread_.join();
  }

 private:
  std::shared_ptr<ArchivePipe> pipe_;
  std::thread thread_;
};

asio::awaitable<void> pause(asio::steady_timer& timer) {
  timer.expires_after(kCatchUpPause);
  boost::system::error_code ignored;
  co_await timer.async_wait(asio::redirect_error(asio::use_awaitable, ignored));
}

}  // namespace

asio::awaitable<Result<Bytes>> download_from_container(DockerManager manager, std::string container,
                                                       std::string path) {
  if (!is_valid_container_name(container)) {
    co_return fail(docker_error(std::string(kInvalidContainerNameText)));
  }
  auto body = co_await manager.engine().open(archive_request(container, path));
  if (!body) co_return fail(docker_error(body.error()));

  // The archive is read while it arrives; once the reader has its answer (the first member is
  // complete, or the archive is no good) nothing more is read.
  auto pipe = std::make_shared<ArchivePipe>();
  ArchiveReader reader(pipe);
  asio::steady_timer timer(co_await asio::this_coro::executor);
  while (!pipe->answered()) {
    if (!pipe->has_room()) {
      co_await pause(timer);
      continue;
    }
    auto piece = co_await (*body)->read_some();
    if (!piece) {
      pipe->end(docker_error(piece.error()));
      break;
    }
    if (!*piece) {
      pipe->end();
      break;
    }
    pipe->push(std::move(**piece));
  }
  body->reset();  // the connection is done with
  while (!pipe->answered()) co_await pause(timer);
  co_return pipe->take_answer();
}

}  // namespace kelu::docker
