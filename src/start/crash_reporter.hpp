// Native crash reports: the DSN's endpoint, the report's JSON and the reporter that sends them
// on a thread of its own. Construct and close on the main thread; report from any thread.

#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>

namespace kelu {

// Where reports go, from a DSN "scheme://key@host[:port]/[path/]project": reports are posted
// as JSON to "scheme://host[:port]/[path/]api/project/store/" with the key in the header
// "X-Crash-Report-Key".
struct CrashReportEndpoint {
  std::string url;
  std::string key;
};

// The endpoint of a DSN; nothing for an empty or malformed DSN, or one that is neither https
// nor http to a loopback host. Pure function.
std::optional<CrashReportEndpoint> parse_dsn(std::string_view dsn);

// The crash-report DSN of a settings file, read even when other members of the file are
// invalid, so that a failure to start can be reported; empty when there is none. Any thread.
std::string crash_report_dsn_of(const std::filesystem::path& settings_file);

// The release name of every report: package name "@" version ("kelu-ai@0.2.1").
std::string format_release_name(std::string_view package, std::string_view version);

// The JSON text of one report. Pure function.
std::string crash_report_json(std::string_view message, std::string_view release,
                              std::string_view event_id, std::int64_t unix_seconds);

// The native crash-report client: a queue and one sender thread. Reports are posted one at a
// time, each with bounded connect and total times; a report that cannot be sent is dropped.
// Off (every call a no-op) when the DSN gives no endpoint. No report carries a secret: callers
// pass failure texts, which never hold settings values.
//
// Thread contract: capture() from any thread; close() and the destructor from the thread that
// owns the client.
class CrashReporter {
 public:
  CrashReporter(std::string_view dsn, std::string release);
  CrashReporter(const CrashReporter&) = delete;
  CrashReporter& operator=(const CrashReporter&) = delete;
  ~CrashReporter();  // close(2 s)

  bool enabled() const { return endpoint_.has_value(); }

  // Queues a report of a failure.
  void capture(std::string message);

  // Sends what is queued, waiting at most `timeout`, then stops the sender (a report still in
  // flight is abandoned). Later captures are dropped.
  void close(std::chrono::milliseconds timeout = std::chrono::seconds(2));

 private:
  void send_loop();
  void send(const std::string& body);

  std::optional<CrashReportEndpoint> endpoint_;
  std::string release_;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<std::string> queue_;
  bool sending_ = false;
  bool closed_ = false;
  // Set with `closed_`; read by the report in flight without the lock.
  std::atomic<bool> closing_{false};
  std::thread sender_;
};

}  // namespace kelu
