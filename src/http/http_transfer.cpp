// The HTTP client over libcurl: one easy handle per request, bounded, TLS verified.
#include "http/http_transfer.hpp"

#include <curl/curl.h>

#include <charconv>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <string_view>

namespace kelu {
namespace {

void init_curl_once() {
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

struct EasyDeleter {
  void operator()(CURL* easy) const { curl_easy_cleanup(easy); }
};
struct ListDeleter {
  void operator()(curl_slist* list) const { curl_slist_free_all(list); }
};

bool starts_with_ignoring_case(std::string_view text, std::string_view prefix) {
  if (text.size() < prefix.size()) return false;
  for (std::size_t i = 0; i < prefix.size(); ++i) {
    const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; };
    if (lower(text[i]) != lower(prefix[i])) return false;
  }
  return true;
}

// What the callbacks learn about the exchange. Several responses may pass: interim ones (1xx)
// and redirects before the final one.
struct Exchange {
  const HttpRequest* request = nullptr;
  const std::atomic<bool>* abort = nullptr;
  long head_status = 0;
  bool head_has_location = false;
  bool last_head_was_redirect = false;
  bool final_head_arrived = false;
  bool over_limit = false;
  std::optional<std::uint64_t> content_length;
  std::string body;
};

// A response that curl follows: a 3xx other than 304 that names a new location, when the
// request follows redirects.
bool is_followed_redirect(const Exchange& x) {
  return x.request->follow_redirects && x.head_status >= 300 && x.head_status < 400 &&
         x.head_status != 304 && x.head_has_location;
}

// Whether a body of `size` bytes exceeds the request's limit; marks the exchange when it does.
bool exceeds_limit(Exchange& x, std::uint64_t size) {
  x.over_limit = x.request->body_limit && size > *x.request->body_limit;
  return x.over_limit;
}

std::size_t on_header(char* data, std::size_t size, std::size_t count, void* user) {
  auto& x = *static_cast<Exchange*>(user);
  const std::string_view line(data, size * count);
  if (line.starts_with("HTTP/")) {
    const auto space = line.find(' ');
    x.head_status = space == std::string_view::npos ? 0 : std::atol(line.data() + space + 1);
    x.head_has_location = false;
    x.content_length.reset();
  } else if (line == "\r\n" || line == "\n") {
    if (x.head_status >= 200) {
      x.last_head_was_redirect = is_followed_redirect(x);
      x.final_head_arrived = !x.last_head_was_redirect;
      // Ending the exchange here drops the body unread.
      if (x.final_head_arrived && !x.request->read_body) return 0;
      if (x.final_head_arrived && exceeds_limit(x, x.content_length.value_or(0))) return 0;
      if (x.final_head_arrived && x.request->on_final_head &&
          !x.request->on_final_head(x.head_status, x.content_length)) {
        return 0;
      }
    }
  } else if (starts_with_ignoring_case(line, "location:")) {
    x.head_has_location = true;
  } else if (starts_with_ignoring_case(line, "content-length:")) {
    std::uint64_t length = 0;
    std::string_view digits = line.substr(15);
    while (!digits.empty() && (digits.front() == ' ' || digits.front() == '\t')) {
      digits.remove_prefix(1);
    }
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), length);
    if (error == std::errc{} && end != digits.data()) x.content_length = length;
  }
  return line.size();
}

std::size_t on_body(char* data, std::size_t size, std::size_t count, void* user) {
  auto& x = *static_cast<Exchange*>(user);
  if (!x.final_head_arrived) return size * count;
  if (x.request->on_body_chunk) {
    return x.request->on_body_chunk(std::string_view(data, size * count)) ? size * count : 0;
  }
  if (exceeds_limit(x, x.body.size() + size * count)) return 0;
  x.body.append(data, size * count);
  return size * count;
}

int on_progress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
  return static_cast<Exchange*>(user)->abort->load() ? 1 : 0;
}

HttpFailure failure(const Exchange& x, CURLcode code, const char* error_buffer) {
  using Stage = HttpFailure::Stage;
  if (x.over_limit) {
    return HttpFailure{Stage::too_large, "error decoding response body for url (" + x.request->url +
                                             "): the body is larger than " +
                                             std::to_string(*x.request->body_limit) + " bytes"};
  }
  std::string_view kind = "error sending request";
  Stage stage = Stage::send;
  if (x.final_head_arrived) {
    kind = "error decoding response body";
    stage = Stage::read;
  } else if (x.last_head_was_redirect) {
    kind = "error following redirect";
  } else if (code == CURLE_URL_MALFORMAT || code == CURLE_UNSUPPORTED_PROTOCOL) {
    kind = "builder error";
  }
  const std::string cause = *error_buffer ? error_buffer : curl_easy_strerror(code);
  return HttpFailure{stage, std::string(kind) + " for url (" + x.request->url + "): " + cause};
}

}  // namespace

HttpOutcome perform_http_request(const HttpRequest& request, const std::atomic<bool>& abort) {
  init_curl_once();
  Exchange x;
  x.request = &request;
  x.abort = &abort;
  char error_buffer[CURL_ERROR_SIZE] = {};
  const std::unique_ptr<CURL, EasyDeleter> easy(curl_easy_init());
  if (!easy) {
    return HttpFailure{HttpFailure::Stage::send,
                       "builder error for url (" + request.url + "): the client is unusable"};
  }
  std::unique_ptr<curl_slist, ListDeleter> headers;
  const auto add_header = [&](const std::string& line) {
    if (curl_slist* list = curl_slist_append(headers.get(), line.c_str())) {
      headers.release();
      headers.reset(list);
    }
  };
  for (const auto& [name, value] : request.headers) add_header(name + ": " + value);
  // No "Expect: 100-continue" wait before a body.
  add_header("Expect:");

  CURL* e = easy.get();
  curl_easy_setopt(e, CURLOPT_ERRORBUFFER, error_buffer);
  curl_easy_setopt(e, CURLOPT_URL, request.url.c_str());
  curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https");
  if (request.follow_redirects) {
    curl_easy_setopt(e, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(e, CURLOPT_MAXREDIRS, 10L);
    curl_easy_setopt(e, CURLOPT_REDIR_PROTOCOLS_STR, "https");
  }
  curl_easy_setopt(e, CURLOPT_SSL_VERIFYPEER, 1L);
  curl_easy_setopt(e, CURLOPT_SSL_VERIFYHOST, 2L);
  if (request.ca_file) curl_easy_setopt(e, CURLOPT_CAINFO, request.ca_file->c_str());
  curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
  // A proxy's answer to CONNECT is not the response.
  curl_easy_setopt(e, CURLOPT_SUPPRESS_CONNECT_HEADERS, 1L);
  curl_easy_setopt(e, CURLOPT_CONNECTTIMEOUT_MS,
                   static_cast<long>(request.connect_timeout.count()));
  curl_easy_setopt(e, CURLOPT_TIMEOUT_MS, static_cast<long>(request.total_timeout.count()));
  if (request.stall_timeout) {
    curl_easy_setopt(e, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(e, CURLOPT_LOW_SPEED_TIME, static_cast<long>(request.stall_timeout->count()));
  }
  curl_easy_setopt(e, CURLOPT_HTTPHEADER, headers.get());
  if (request.method == HttpRequest::Method::post) {
    curl_easy_setopt(e, CURLOPT_POST, 1L);
    curl_easy_setopt(e, CURLOPT_POSTFIELDS, request.body.data());
    curl_easy_setopt(e, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(request.body.size()));
  }
  curl_easy_setopt(e, CURLOPT_HEADERFUNCTION, on_header);
  curl_easy_setopt(e, CURLOPT_HEADERDATA, &x);
  curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, on_body);
  curl_easy_setopt(e, CURLOPT_WRITEDATA, &x);
  curl_easy_setopt(e, CURLOPT_NOPROGRESS, 0L);
  curl_easy_setopt(e, CURLOPT_XFERINFOFUNCTION, on_progress);
  curl_easy_setopt(e, CURLOPT_XFERINFODATA, &x);

  const CURLcode code = curl_easy_perform(e);
  if (code != CURLE_OK && !(x.final_head_arrived && !request.read_body)) {
    return failure(x, code, error_buffer);
  }
  HttpResponse response;
  curl_easy_getinfo(e, CURLINFO_RESPONSE_CODE, &response.status);
  const char* content_type = nullptr;
  curl_easy_getinfo(e, CURLINFO_CONTENT_TYPE, &content_type);
  if (content_type) response.content_type = content_type;
  response.body = std::move(x.body);
  return response;
}

}  // namespace kelu
