// A file copied out of a container: the engine's tar archive streamed to a reader thread and
// its first member's data on into a byte stream.
#include "docker/containers/container_download.hpp"

#include <boost/asio/co_spawn.hpp>
#include <boost/asio/detached.hpp>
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

// Pieces of the archive held for the reader at most; beyond this the download waits.
constexpr std::size_t kMostQueued = 4 * 1024 * 1024;
// Once the member's header is read, a reader that has taken every piece waits for this many
// bytes before it is woken, rather than for each piece.
constexpr std::size_t kWakeReader = 1024 * 1024;
// How often the download looks again while the reader catches up.
constexpr auto kCatchUpPause = std::chrono::milliseconds(1);

// The failure of the engine or of the archive's body.
std::string docker_error(const std::string& cause) { return "Docker error: " + cause; }

EngineRequest archive_request(const std::string& container, const std::string& path) {
  return engine_request("GET", "/containers/" + container + "/archive", {{"path", path}});
}

// The archive's pieces on their way from the download (on the command runtime, which never
// blocks here) to the archive reader (on a thread of its own, which waits for them), and the
// reader's news on its way back: the declared size once the header is read, then its answer.
// Any thread.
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
    if (reader_waits_ && queued_ >= wake_reader_at()) arrived_.notify_one();
  }
  void end(std::optional<std::string> failure = std::nullopt) {
    std::lock_guard lock(mutex_);
    ended_ = true;
    failure_ = std::move(failure);
    arrived_.notify_one();
  }
  std::optional<std::uint64_t> declared_size() const {
    std::lock_guard lock(mutex_);
    return declared_size_;
  }
  bool answered() const {
    std::lock_guard lock(mutex_);
    return answer_.has_value();
  }
  Result<void> take_answer() {
    std::lock_guard lock(mutex_);
    return std::move(*answer_);
  }

  // The reader's side.
  Result<std::optional<std::string>> next_piece() {
    std::unique_lock lock(mutex_);
    if (pieces_.empty()) {
      reader_waits_ = true;
      arrived_.wait(lock, [&] { return ended_ || queued_ >= wake_reader_at(); });
      reader_waits_ = false;
    }
    if (!pieces_.empty()) {
      std::string piece = std::move(pieces_.front());
      pieces_.pop_front();
      queued_ -= piece.size();
      return std::optional(std::move(piece));
    }
    if (failure_) return fail(*failure_);
    return std::optional<std::string>();
  }
  void declare_size(std::uint64_t size) {
    std::lock_guard lock(mutex_);
    declared_size_ = size;
  }
  void answer(Result<void> answer) {
    std::lock_guard lock(mutex_);
    answer_.emplace(std::move(answer));
  }

 private:
  // Until the header is read, every piece counts (the answer waits for it).
  std::size_t wake_reader_at() const { return declared_size_ ? kWakeReader : 1; }

  mutable std::mutex mutex_;
  std::condition_variable arrived_;
  std::deque<std::string> pieces_;
  std::size_t queued_ = 0;
  bool reader_waits_ = false;
  bool ended_ = false;
  std::optional<std::string> failure_;
  std::optional<std::uint64_t> declared_size_;
  std::optional<Result<void>> answer_;
};

// The first member's data on its way into the file's byte stream, within the size bound.
class FileSink : public EntrySink {
 public:
  FileSink(ArchivePipe& pipe, ByteStream& bytes) : pipe_(pipe), bytes_(bytes) {}

  Result<void> begin(std::uint64_t declared_size) override {
    if (declared_size > kMostFileBytes) return fail(std::string(kFileTooLargeText));
    pipe_.declare_size(declared_size);
    return {};
  }
  Result<void> write(const std::uint8_t* data, std::size_t size) override {
    written_ += size;
    if (written_ > kMostFileBytes) return fail(std::string(kFileTooLargeText));
    if (!bytes_.write(data, size)) return fail(docker_error("the download was abandoned"));
    return {};
  }

 private:
  ArchivePipe& pipe_;
  ByteStream& bytes_;
  std::uint64_t written_ = 0;
};

// The answer of the reader thread; an exception ends here as a failure.
Result<void> read_first_entry(ArchivePipe& pipe, ByteStream& bytes) {
  try {
    FileSink sink(pipe, bytes);
    return stream_first_entry([&] { return pipe.next_piece(); }, sink);
  } catch (const std::exception& e) {
    return fail(std::string("the archive could not be read: ") + e.what());
  }
}

// The reader thread, ended on every way out of the download: told that no more pieces come,
// it finishes at once (the file's stream is closed when the reader has not answered, so that
// no write keeps it waiting), and it is joined.
class ArchiveReader {
 public:
  ArchiveReader(std::shared_ptr<ArchivePipe> pipe, std::shared_ptr<ByteStream> bytes)
      : pipe_(pipe), bytes_(bytes), thread_([pipe, bytes] {
          auto answer = read_first_entry(*pipe, *bytes);
          bytes->finish(answer ? std::nullopt : std::optional(answer.error()));
          pipe->answer(std::move(answer));
        }) {}
  ArchiveReader(const ArchiveReader&) = delete;
  ArchiveReader& operator=(const ArchiveReader&) = delete;
  ~ArchiveReader() {
    pipe_->end(docker_error("the download ended"));
    if (!pipe_->answered()) bytes_->close();
    thread_.join();
  }

 private:
  std::shared_ptr<ArchivePipe> pipe_;
  std::shared_ptr<ByteStream> bytes_;
  std::thread thread_;
};

asio::awaitable<void> pause(asio::steady_timer& timer) {
  timer.expires_after(kCatchUpPause);
  boost::system::error_code ignored;
  co_await timer.async_wait(asio::redirect_error(asio::use_awaitable, ignored));
}

// One download: the engine's answer, read while the reader has room, until the reader has
// answered.
class ArchiveDownload {
 public:
  ArchiveDownload(std::unique_ptr<EngineStream> body, const asio::any_io_executor& executor)
      : body_(std::move(body)), timer_(executor), reader_(pipe_, bytes_) {}

  const std::shared_ptr<ArchivePipe>& pipe() const { return pipe_; }
  const std::shared_ptr<ByteStream>& bytes() const { return bytes_; }

  // Hands the archive's pieces to the reader until `enough` holds or the archive ends.
  template <typename Enough>
  asio::awaitable<void> read(Enough enough) {
    while (body_ && !enough()) {
      if (!pipe_->has_room()) {
        co_await pause(timer_);
        continue;
      }
      auto piece = co_await body_->read_some();
      if (!piece || !*piece) {
        pipe_->end(piece ? std::nullopt : std::optional(docker_error(piece.error())));
        body_.reset();
        break;
      }
      pipe_->push(std::move(**piece));
    }
    while (!enough()) co_await pause(timer_);
  }

  // The rest of the archive, until the reader has answered; the connection is then done with.
  static asio::awaitable<void> finish(std::unique_ptr<ArchiveDownload> self) {
    co_await self->read([&] { return self->pipe_->answered(); });
  }

 private:
  std::unique_ptr<EngineStream> body_;
  asio::steady_timer timer_;
  std::shared_ptr<ArchivePipe> pipe_ = std::make_shared<ArchivePipe>();
  std::shared_ptr<ByteStream> bytes_ = std::make_shared<ByteStream>();
  ArchiveReader reader_;
};

}  // namespace

asio::awaitable<Result<ContainerFile>> download_from_container(DockerManager manager,
                                                               std::string container,
                                                               std::string path) {
  if (!is_valid_container_name(container)) {
    co_return fail(docker_error(std::string(kInvalidContainerNameText)));
  }
  auto body = co_await manager.engine().open(archive_request(container, path));
  if (!body) co_return fail(docker_error(body.error()));

  // The archive is read while it arrives, up to the first member's header here and on after
  // the answer; once the reader has its answer (the member is complete, or the archive is no
  // good) nothing more is read.
  const auto executor = co_await asio::this_coro::executor;
  auto download = std::make_unique<ArchiveDownload>(std::move(*body), executor);
  const auto pipe = download->pipe();
  co_await download->read([&] { return pipe->declared_size() || pipe->answered(); });
  const auto size = pipe->declared_size();
  if (!size) {
    co_await ArchiveDownload::finish(std::move(download));
    co_return pipe->take_answer().take_error();
  }
  ContainerFile file{*size, download->bytes()};
  asio::co_spawn(executor, ArchiveDownload::finish(std::move(download)), asio::detached);
  co_return file;
}

}  // namespace kelu::docker
