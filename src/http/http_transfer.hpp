// The one HTTP client for outside services. Any thread; a call blocks until its request ends.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace kelu {

// One HTTP request, made with a client of its own that is dropped at its end, so no connection
// is shared between requests. TLS certificates and host names are always verified; redirects,
// when followed, to https addresses only; the proxy environment variables are honoured.
struct HttpRequest {
  enum class Method { get, post };

  Method method = Method::get;
  std::string url;
  // Sent in this order, after the client's own "Host" and "Accept: */*".
  std::vector<std::pair<std::string, std::string>> headers;
  // The body of a POST, sent byte for byte.
  std::string body;
  std::chrono::milliseconds connect_timeout{30'000};
  // Bounds the whole exchange, the body included.
  std::chrono::milliseconds total_timeout{120'000};
  // False: the exchange ends as soon as the head of the final response has arrived, and its
  // body is dropped unread.
  bool read_body = true;
  // False: a redirect is the final response.
  bool follow_redirects = true;
  // Trusts the certificates in this file instead of the system's store. Only tests set it.
  std::optional<std::filesystem::path> ca_file;
  // When set, the exchange fails once less than one byte a second has arrived for this long.
  std::optional<std::chrono::seconds> stall_timeout;
  // When set, the final response's `body` may hold at most this many bytes: a Content-Length
  // above it, or the bytes arriving beyond it, end the exchange as a too_large failure and
  // nothing more is read. (A body given to on_body_chunk is bounded there.)
  std::optional<std::size_t> body_limit;
  // When set, called once the head of the final response has arrived, with its status and its
  // Content-Length (nothing without one); false ends the exchange as a read failure.
  std::function<bool(long status, std::optional<std::uint64_t> content_length)> on_final_head;
  // When set, receives the final response's body chunk by chunk instead of the response's
  // `body`; false ends the exchange as a read failure.
  std::function<bool(std::string_view chunk)> on_body_chunk;
};

struct HttpResponse {
  long status = 0;
  std::string content_type;  // empty without the header
  std::string body;
};

// Why an exchange failed: before the final response's head arrived (send), while its body
// was read (read) or because its body exceeds the request's body_limit (too_large). The description
// is one line: the kind of failure, " for url (" + the request URL + ")" and the cause, for example
// "error sending request for url (https://a.example/x): Could not resolve host: a.example".
struct HttpFailure {
  enum class Stage { send, read, too_large };

  Stage stage;
  std::string description;
};

using HttpOutcome = std::variant<HttpResponse, HttpFailure>;

// Performs the request, blocking the calling thread until it ends: a response, a failure, a
// bound that fires, or `abort` seen true (checked about once a second and on every chunk of
// data). Any thread; calls may run at the same time.
HttpOutcome perform_http_request(const HttpRequest& request, const std::atomic<bool>& abort);

}  // namespace kelu
