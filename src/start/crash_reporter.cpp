// The crash reporter: reports queued from any thread, posted one at a time by its own thread
// over the one HTTP client.

#include "start/crash_reporter.hpp"

#include <openssl/rand.h>

#include <array>
#include <nlohmann/json.hpp>

#include "http/http_transfer.hpp"
#include "platform/open_file.hpp"
#include "platform/read_text_file.hpp"
#include "security/text_encoding.hpp"
#include "settings.hpp"

namespace kelu {
namespace {

std::string new_event_id() {
  std::array<std::uint8_t, 16> bytes{};
  RAND_bytes(bytes.data(), static_cast<int>(bytes.size()));
  return to_lower_hex(bytes);
}

}  // namespace

std::optional<CrashReportEndpoint> parse_dsn(std::string_view dsn) {
  const auto scheme_end = dsn.find("://");
  if (scheme_end == std::string_view::npos) return std::nullopt;
  const auto scheme = dsn.substr(0, scheme_end);
  const auto rest = dsn.substr(scheme_end + 3);
  const auto at = rest.find('@');
  const auto slash = rest.find('/');
  if (at == std::string_view::npos || at == 0 || slash == std::string_view::npos || slash < at) {
    return std::nullopt;
  }
  const auto key = rest.substr(0, at);
  const auto authority = rest.substr(at + 1, slash - at - 1);
  const auto path = rest.substr(slash + 1);
  const auto last_slash = path.rfind('/');
  const auto project = last_slash == std::string_view::npos ? path : path.substr(last_slash + 1);
  const auto prefix =
      last_slash == std::string_view::npos ? std::string_view() : path.substr(0, last_slash + 1);
  const std::string origin = std::string(scheme) + "://" + std::string(authority);
  if (project.empty() || !is_valid_origin(origin) ||
      key.find_first_of(":/?#") != std::string_view::npos ||
      project.find_first_of("?#") != std::string_view::npos) {
    return std::nullopt;
  }
  return CrashReportEndpoint{
      origin + "/" + std::string(prefix) + "api/" + std::string(project) + "/store/",
      std::string(key)};
}

std::string crash_report_dsn_of(const std::filesystem::path& settings_file) {
  const auto text = read_text_file(utf8_path(settings_file));
  if (!text) return {};
  const auto root = nlohmann::json::parse(*text, nullptr, false);
  if (!root.is_object()) return {};
  const auto dsn = root.find("crash_report_dsn");
  return dsn != root.end() && dsn->is_string() ? dsn->get<std::string>() : std::string();
}

std::string format_release_name(std::string_view package, std::string_view version) {
  return std::string(package) + "@" + std::string(version);
}

std::string crash_report_json(std::string_view message, std::string_view release,
                              std::string_view event_id, std::int64_t unix_seconds) {
  const nlohmann::ordered_json report = {
      {"event_id", event_id}, {"timestamp", unix_seconds}, {"platform", "native"},
      {"level", "fatal"},     {"release", release},        {"message", message},
  };
  return report.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

CrashReporter::CrashReporter(std::string_view dsn, std::string release)
    : endpoint_(parse_dsn(dsn)), release_(std::move(release)) {
  if (!endpoint_) return;
  sender_ = std::thread([this] { send_loop(); });
}

CrashReporter::~CrashReporter() { close(); }

void CrashReporter::capture(std::string message) {
  if (!endpoint_) return;
  const auto now = std::chrono::system_clock::now().time_since_epoch();
  auto body = crash_report_json(message, release_, new_event_id(),
                                std::chrono::duration_cast<std::chrono::seconds>(now).count());
  std::lock_guard lock(mutex_);
  if (closed_) return;
  queue_.push_back(std::move(body));
  changed_.notify_all();
}

void CrashReporter::close(std::chrono::milliseconds timeout) {
  {
    std::unique_lock lock(mutex_);
    if (closed_) return;
    changed_.wait_for(lock, timeout, [this] { return queue_.empty() && !sending_; });
    closed_ = true;
    closing_ = true;
    queue_.clear();
    changed_.notify_all();
  }
  if (sender_.joinable()) sender_.join();
}

void CrashReporter::send_loop() {
  std::unique_lock lock(mutex_);
  while (true) {
    changed_.wait(lock, [this] { return closed_ || !queue_.empty(); });
    if (closed_) return;
    std::string body = std::move(queue_.front());
    queue_.pop_front();
    sending_ = true;
    lock.unlock();
    send(body);
    lock.lock();
    sending_ = false;
    changed_.notify_all();
  }
}

void CrashReporter::send(const std::string& body) {
  HttpRequest request;
  request.method = HttpRequest::Method::post;
  request.url = endpoint_->url;
  request.headers = {{"Content-Type", "application/json"}, {"X-Crash-Report-Key", endpoint_->key}};
  request.body = body;
  request.connect_timeout = std::chrono::milliseconds(2000);
  request.total_timeout = std::chrono::milliseconds(5000);
  request.follow_redirects = false;
  // The answer is read to its end and dropped.
  request.on_body_chunk = [](std::string_view) { return true; };
  // A report that cannot be sent is dropped; the transfer gives up on its own when the client
  // closes.
  (void)perform_http_request(request, closing_);
}

}  // namespace kelu
