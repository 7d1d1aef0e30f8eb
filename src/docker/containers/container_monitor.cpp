// The monitoring of a running job container: its output, status checks and time limits until it
// ends.
#include "docker/containers/container_monitor.hpp"

#include <algorithm>
#include <boost/asio/co_spawn.hpp>
#include <boost/asio/detached.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/redirect_error.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/this_coro.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <map>
#include <random>
#include <variant>

#include "docker/engine/attach_frames.hpp"
#include "docker/page_push.hpp"
#include "json_type_fault.hpp"
#include "utf8.hpp"

namespace kelu::docker {
namespace {

namespace asio = boost::asio;
using Clock = std::chrono::steady_clock;

constexpr std::string_view kDeadlineTimerText =
    "Monitoring deadline reached while waiting for container output";
constexpr std::string_view kDeadlinePassedText =
    "Monitoring deadline passed after handling container output";
// Page log texts gathered at most before they go to the page.
constexpr std::size_t kMostPendingLogs = 512;
// Times at most that one monitoring reads on from the engine's log after its stream ended.
constexpr int kMostReadOns = 8;

// The decimal form of whole + fraction / unit with the fraction's trailing zeros left out.
std::string decimal(std::uint64_t whole, std::uint64_t fraction, std::uint64_t unit) {
  std::string text = std::to_string(whole);
  if (fraction == 0) return text;
  text += '.';
  for (unit /= 10; fraction != 0 && unit != 0; unit /= 10) {
    text += static_cast<char>('0' + fraction / unit);
    fraction %= unit;
  }
  return text;
}

// The engine's log of the container from its first byte, followed while the container runs.
EngineRequest log_request(const std::string& container_id) {
  return engine_request("GET", "/containers/" + container_id + "/logs",
                        {{"follow", "true"}, {"stdout", "true"}, {"stderr", "true"}});
}

// One item of the output stream.
struct OutputChunk {
  OutputPiece piece;
};
struct OutputError {
  std::string text;
};
struct OutputEnd {};
using OutputItem = std::variant<OutputChunk, OutputError, OutputEnd>;

// Bytes of each output stream, by the stream's number.
using StreamBytes = std::map<std::uint8_t, std::uint64_t>;

// The attach stream, or the engine's log of the container, read one frame piece at a time.
// The first `skip` bytes of each stream (output already handled) are passed over.
class OutputItems {
 public:
  OutputItems(std::unique_ptr<EngineStream> stream, StreamBytes skip)
      : stream_(std::move(stream)), skip_(std::move(skip)) {}

  asio::awaitable<OutputItem> next() {
    while (true) {
      if (auto piece = frames_.next()) {
        std::uint64_t& skip = skip_[piece->stream];
        const auto skipped = static_cast<std::size_t>(
            std::min<std::uint64_t>(skip, static_cast<std::uint64_t>(piece->bytes.size())));
        skip -= skipped;
        piece->bytes.erase(0, skipped);
        if (!piece->bytes.empty()) co_return OutputChunk{std::move(*piece)};
        continue;
      }
      auto bytes = co_await stream_->read_some();
      if (!bytes) co_return OutputError{bytes.error()};
      if (!*bytes) {
        if (frames_.inside_frame()) {
          co_return OutputError{"the container's output stream ended inside a frame"};
        }
        co_return OutputEnd{};
      }
      frames_.feed(**bytes);
    }
  }

  void close() { stream_->close(); }

 private:
  std::unique_ptr<EngineStream> stream_;
  StreamBytes skip_;
  FrameReader frames_;
};

// The output stream's branch of the race: at most one read in flight, whose item waits here
// until a pass takes it. The read and the monitoring run on the same strand.
class PendingOutput : public std::enable_shared_from_this<PendingOutput> {
 public:
  PendingOutput(asio::any_io_executor executor, std::unique_ptr<EngineStream> stream,
                StreamBytes skip = {})
      : executor_(executor), items_(std::move(stream), std::move(skip)), wake_(executor) {}

  // Starts a read unless one is in flight or its item is waiting.
  void request() {
    if (reading_ || item_) return;
    reading_ = true;
    asio::co_spawn(executor_, read(shared_from_this()), asio::detached);
  }

  bool ready() const { return item_.has_value(); }
  OutputItem take() { return std::exchange(item_, std::nullopt).value(); }

  // Waits until `until` or until an item arrives, whichever is first.
  asio::awaitable<void> wait(Clock::time_point until) {
    if (item_) co_return;
    wake_.expires_at(until);
    boost::system::error_code ignored;
    co_await wake_.async_wait(asio::redirect_error(asio::use_awaitable, ignored));
  }

  // Ends a wait in progress early, as if an item had arrived (there may be none).
  void interrupt() { wake_.cancel(); }

  // Ends the stream; a read in flight completes and its item is dropped.
  void close() { items_.close(); }

 private:
  static asio::awaitable<void> read(std::shared_ptr<PendingOutput> self) {
    OutputItem item = co_await self->items_.next();
    self->reading_ = false;
    self->item_ = std::move(item);
    self->wake_.cancel();
  }

  asio::any_io_executor executor_;
  OutputItems items_;
  asio::steady_timer wake_;
  std::optional<OutputItem> item_;
  bool reading_ = false;
};

// Where a let-go of the run finds the output that the monitoring waits for. On the strand.
struct OutputWait {
  std::weak_ptr<PendingOutput> output;
};

// The monitoring loop. Each pass logs its state and waits for the first of three branches:
// the overall deadline, the status tick (no other branch for status_tick) and the next output
// item. The tick inspects the container; an item is output to split, relay and examine, or the
// end or a break of the stream. An end or a break need not mean that the container is done (a
// cut engine connection ends the stream too): the output is then read on from the engine's log
// of the container, from the byte after the last one handled. The loop ends with the first
// result line (returned at once), or with an empty result when the deadline passes, the output
// ends once everything the stopped container wrote has been read, the output cannot be read
// on, the container is not running (once its last output has been read) or cannot be
// inspected, or it has been silent for too long. A run that is let go (its page is gone) ends at
// once, with nothing more pushed and an empty result.
class Monitor {
 public:
  Monitor(std::shared_ptr<AppHandle> app, DockerManager manager, std::string container_id,
          std::shared_ptr<PendingOutput> output, const MonitoredContainers::Watch& watch)
      : app_(std::move(app)),
        manager_(std::move(manager)),
        container_id_(std::move(container_id)),
        output_(std::move(output)),
        watch_(watch),
        limits_(manager_.monitor_limits()) {}
  Monitor(const Monitor&) = delete;
  Monitor& operator=(const Monitor&) = delete;
  // The output closes on every way out, a failed push included.
  ~Monitor() { output_->close(); }

  asio::awaitable<std::string> run() {
    // A let-go wakes a wait for the output, on the strand the monitoring runs on.
    const auto strand = co_await asio::this_coro::executor;
    waiting_->output = output_;
    watch_.on_let_go([strand, waiting = waiting_] {
      asio::post(strand, [waiting] {
        if (auto output = waiting->output.lock()) output->interrupt();
      });
    });
    const auto start = Clock::now();
    deadline_ = start + limits_.deadline;
    last_activity_ = start;
    log("Starting container monitoring task");
    std::int32_t pass = 0;
    while (!watch_.let_go()) {
      ++pass;
      const auto now = Clock::now();
      log("Loop iteration #" + std::to_string(pass) +
          ": Time remaining: " + duration_text(std::max(deadline_ - now, Clock::duration::zero())) +
          ", Last activity: " + duration_text(now - last_activity_) + " ago");
      output_->request();
      const Branch branch = co_await first_branch(now + limits_.status_tick);
      const Outcome outcome = co_await handle(branch);
      if (outcome == Outcome::found) break;
      if (pending_logs_.size() >= kMostPendingLogs) co_await flush_logs();
      if (outcome == Outcome::ended) break;
      if (Clock::now() >= deadline_) {
        log(std::string(kDeadlinePassedText));
        break;
      }
    }
    // Let go: the page is gone, so nothing more goes to it and nobody waits for a result.
    if (watch_.let_go()) co_return std::string();
    // Every ending but the result line: the unfinished lines may still hold the result.
    if (result_.empty()) {
      const Outcome tails = co_await examine(splitter_.take_tails());
      if (tails != Outcome::found) {
        log(std::string("Exiting monitoring loop. Output JSON empty: ") +
            (result_.empty() ? "true" : "false"));
      }
    }
    co_await flush_logs();
    co_return result_;
  }

 private:
  enum class Branch { deadline, status_tick, output, let_go };
  enum class Outcome { next_pass, ended, found };

  static std::string duration_text(Clock::duration duration) {
    return format_duration(std::chrono::duration_cast<std::chrono::nanoseconds>(duration));
  }

  // Page log texts wait here until the loop would wait for something else, or until enough of
  // them have gathered; then they go to the page in one hand-over, in order. The loop goes on
  // only once the page has them, so a busy page still holds the output back. Once the run is
  // let go they are dropped: the page they were for is gone.
  void log(std::string text) { pending_logs_.push_back(std::move(text)); }
  asio::awaitable<void> flush_logs() {
    if (watch_.let_go()) pending_logs_.clear();
    if (pending_logs_.empty()) co_return;
    co_await push_logs(app_, std::exchange(pending_logs_, {}));
  }

  // The first branch found ready, polled in a rotating order from a random start; a let-go
  // comes before them all. The let-go is looked at last right before the wait, in the same turn
  // of the strand, so its wake-up cannot fall between the look and the wait.
  asio::awaitable<Branch> first_branch(Clock::time_point tick_at) {
    while (true) {
      if (watch_.let_go()) co_return Branch::let_go;
      const auto now = Clock::now();
      const bool ready[] = {now >= deadline_, now >= tick_at, output_->ready()};
      const std::size_t first = std::uniform_int_distribution<std::size_t>(0, 2)(random_);
      for (std::size_t k = 0; k < 3; ++k) {
        const std::size_t branch = (first + k) % 3;
        if (ready[branch]) co_return static_cast<Branch>(branch);
      }
      co_await flush_logs();
      if (output_->ready() || watch_.let_go()) continue;
      co_await output_->wait(std::min(deadline_, tick_at));
    }
  }

  asio::awaitable<Outcome> handle(Branch branch) {
    switch (branch) {
      case Branch::deadline:
        log(std::string(kDeadlineTimerText));
        co_return Outcome::ended;
      case Branch::status_tick:
        co_return co_await status_tick();
      case Branch::let_go:
        co_return Outcome::ended;
      case Branch::output:
        break;
    }
    co_return co_await output_item(output_->take());
  }

  asio::awaitable<Result<std::optional<ContainerState>>> inspect() {
    auto inspected = co_await manager_.engine().send_json(
        engine_request("GET", "/containers/" + container_id_ + "/json"));
    if (!inspected) co_return std::move(inspected).take_error();
    co_return read_container_state(*inspected);
  }

  asio::awaitable<Outcome> status_tick() {
    log("Periodic container status check triggered");
    co_await flush_logs();
    Result<std::optional<ContainerState>> state = co_await inspect();
    if (!state) {
      log("Failed to inspect container: " + state.error());
      co_return Outcome::ended;
    }
    if (*state) {
      const ContainerState& s = **state;
      log(std::string("Container state - Running: ") + (s.running ? "true" : "false") +
          ", Status: " + s.status + ", Exit code: " + std::to_string(s.exit_code));
      if (!s.running) {
        log("Container stopped running with exit code: " + std::to_string(s.exit_code));
        co_return co_await drain();
      }
    } else {
      log("Container state information not available");
    }
    const std::string idle = duration_text(Clock::now() - last_activity_);
    const bool stuck = Clock::now() - last_activity_ > limits_.inactivity;
    log("Checking inactivity: " + idle + " elapsed since last activity");
    if (stuck) {
      log("Operation appears stuck - no activity for " + idle);
      co_return Outcome::ended;
    }
    co_return Outcome::next_pass;
  }

  // The engine may still be delivering what a container wrote just before it stopped: the
  // output is read on until it ends, breaks, or stays quiet for a status tick.
  asio::awaitable<Outcome> drain() {
    while (true) {
      output_->request();
      co_await flush_logs();
      if (watch_.let_go()) co_return Outcome::ended;
      co_await output_->wait(Clock::now() + limits_.status_tick);
      if (!output_->ready()) co_return Outcome::ended;
      const Outcome outcome = co_await output_item(output_->take());
      if (outcome != Outcome::next_pass) co_return outcome;
    }
  }

  asio::awaitable<Outcome> output_item(OutputItem item) {
    log("Reading container log output");
    if (std::holds_alternative<OutputEnd>(item)) {
      log("No more log output available from container");
      co_return co_await read_on();
    }
    if (const auto* error = std::get_if<OutputError>(&item)) {
      log("Error: " + error->text);
      co_return co_await read_on();
    }
    const OutputPiece& piece = std::get<OutputChunk>(item).piece;
    seen_[piece.stream] += piece.bytes.size();
    const auto now = Clock::now();
    const auto gap = now - last_activity_;
    last_activity_ = now;
    log("Log received after " + duration_text(gap) + " of inactivity");
    const auto pieces = std::count(piece.bytes.begin(), piece.bytes.end(), '\n') + 1;
    std::vector<std::string> lines = splitter_.add(piece.stream, piece.bytes);
    log("Processing " + std::to_string(pieces) + " lines from container output");
    co_return co_await examine(std::move(lines));
  }

  // After the output ended or broke: reads on from the engine's log of the container, unless
  // the container has stopped and its log has been read since (the stream then carried all
  // there is), the container cannot be inspected, or the bound on read-ons is reached. A
  // stopped container's log is read once more, as the stream may have broken before its end.
  asio::awaitable<Outcome> read_on() {
    if (read_ons_ == kMostReadOns) co_return Outcome::ended;
    co_await flush_logs();
    if (watch_.let_go()) co_return Outcome::ended;
    Result<std::optional<ContainerState>> state = co_await inspect();
    if (!state) {
      log("Failed to inspect container: " + state.error());
      co_return Outcome::ended;
    }
    const bool running = *state && (*state)->running;
    if (!running && read_after_stop_) co_return Outcome::ended;
    ++read_ons_;
    log("Reading on from the container's log");
    auto log_stream = co_await manager_.engine().open(log_request(container_id_));
    if (!log_stream) {
      log("Failed to read the container's log: " + log_stream.error());
      co_return Outcome::ended;
    }
    read_after_stop_ = !running;
    output_->close();
    output_ = std::make_shared<PendingOutput>(co_await asio::this_coro::executor,
                                              std::move(*log_stream), seen_);
    waiting_->output = output_;
    co_return Outcome::next_pass;
  }

  // Relays each non-empty line and stops at the first result line.
  asio::awaitable<Outcome> examine(std::vector<std::string> lines) {
    for (const std::string& raw : lines) {
      std::string line = lossy_utf8(raw);
      if (line.empty()) continue;
      log(line);
      if (is_success_line(line)) {
        log("SUCCESS pattern detected in output, returning result");
        result_ = std::move(line);
        co_return Outcome::found;
      }
    }
    co_return Outcome::next_pass;
  }

  std::shared_ptr<AppHandle> app_;
  DockerManager manager_;
  std::string container_id_;
  std::shared_ptr<PendingOutput> output_;
  const MonitoredContainers::Watch& watch_;
  std::shared_ptr<OutputWait> waiting_ = std::make_shared<OutputWait>();
  MonitorLimits limits_;
  LineSplitter splitter_;
  std::minstd_rand random_{std::random_device{}()};
  Clock::time_point deadline_;
  Clock::time_point last_activity_;
  std::string result_;
  std::vector<std::string> pending_logs_;
  StreamBytes seen_;  // output bytes handled, per stream
  int read_ons_ = 0;
  bool read_after_stop_ = false;  // a log read begun once the container had stopped
};

}  // namespace

std::string format_duration(std::chrono::nanoseconds duration) {
  const auto nanos = static_cast<std::uint64_t>(std::max(duration.count(), std::int64_t{0}));
  constexpr std::uint64_t kSecond = 1'000'000'000;
  if (nanos >= kSecond) return decimal(nanos / kSecond, nanos % kSecond, kSecond) + "s";
  if (nanos >= 1'000'000) return decimal(nanos / 1'000'000, nanos % 1'000'000, 1'000'000) + "ms";
  if (nanos >= 1'000) return decimal(nanos / 1'000, nanos % 1'000, 1'000) + "\u00B5s";
  return std::to_string(nanos) + "ns";
}

bool is_success_line(std::string_view line) {
  return line.find("output") != std::string_view::npos &&
         line.find("status") != std::string_view::npos &&
         line.find("success") != std::string_view::npos;
}

Result<std::optional<ContainerState>> read_container_state(const nlohmann::json& inspection) {
  constexpr std::string_view kRecord = "struct ContainerInspectResponse";
  if (!inspection.is_object()) return fail(undecodable_text(json_type_fault(inspection, kRecord)));
  const auto state = inspection.find("State");
  if (state == inspection.end() || state->is_null()) return std::optional<ContainerState>();
  if (!state->is_object())
    return fail(undecodable_text(json_type_fault(*state, "struct ContainerState")));
  ContainerState read;
  const auto member = [&](const char* key, auto check,
                          std::string_view expected) -> Result<const nlohmann::json*> {
    const auto it = state->find(key);
    if (it == state->end() || it->is_null()) return static_cast<const nlohmann::json*>(nullptr);
    if (!check(*it)) return fail(undecodable_text(json_type_fault(*it, expected)));
    return &*it;
  };
  auto running = member(
      "Running", [](const auto& v) { return v.is_boolean(); }, "a boolean");
  if (!running) return std::move(running).take_error();
  if (*running) read.running = (*running)->template get<bool>();
  auto status = member(
      "Status", [](const auto& v) { return v.is_string(); }, "a string");
  if (!status) return std::move(status).take_error();
  if (*status) read.status = (*status)->template get<std::string>();
  auto exit_code = member(
      "ExitCode", [](const auto& v) { return v.is_number_integer(); }, "i64");
  if (!exit_code) return std::move(exit_code).take_error();
  if (*exit_code) read.exit_code = (*exit_code)->template get<std::int64_t>();
  return std::optional(std::move(read));
}

asio::awaitable<std::string> container_monitoring_task(std::shared_ptr<AppHandle> app,
                                                       DockerManager manager,
                                                       std::string container_id,
                                                       std::unique_ptr<EngineStream> output,
                                                       const MonitoredContainers::Watch& watch) {
  auto pending =
      std::make_shared<PendingOutput>(co_await asio::this_coro::executor, std::move(output));
  Monitor monitor(std::move(app), std::move(manager), std::move(container_id), std::move(pending),
                  watch);
  co_return co_await monitor.run();
}

}  // namespace kelu::docker
