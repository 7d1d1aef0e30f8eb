// The Docker Engine API client. Any thread; operations are coroutines on the caller's executor.
#pragma once

#include <utility>  // boost 1.74 awaitable.hpp uses std::exchange without it

#include <boost/asio/awaitable.hpp>
#include <chrono>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

#include "docker/engine/engine_request.hpp"
#include "docker/engine/transport.hpp"
#include "result.hpp"

namespace kelu::docker {

// The engine client's settings. Production uses the defaults; tests point the client at a
// stand-in engine or a proxy and shorten the head timeout.
struct EngineClientSettings {
  std::string address = default_engine_address();
  // Put before every operation's path; there is no version negotiation.
  std::string version_prefix = "/v1.47";
  // An answer's status line and headers must arrive within this time of sending the request.
  std::chrono::steady_clock::duration head_timeout = std::chrono::seconds(120);
};

// Engine error texts. Every failed engine request ends in one of these (or in the transport's
// own description of a connection failure).
std::string server_error_text(unsigned status, std::string_view message);
inline constexpr std::string_view kTimeoutErrorText = "Timeout error";
inline constexpr std::string_view kStreamErrorText = "Docker stream error";
// A JSON answer of another shape than the record expected.
std::string undecodable_text(std::string_view reader_error);

// Decodes an answer body as JSON: "Failed to deserialize JSON: {e}" when it is not JSON, the
// JSON reader's own text alone when it breaks off inside a JSON value.
Result<nlohmann::json> decode_json(std::string_view body);

// The body of an answer with a success status (2xx, 304, 101), read incrementally. After a 101
// answer it yields the raw bytes of the upgraded stream, starting with the bytes that arrived
// with the head. The body is not under the head timeout.
//
// Thread contract: one coroutine at a time; destroying the stream closes its connection.
class EngineStream {
 public:
  virtual ~EngineStream() = default;

  virtual unsigned status() const = 0;
  // The next piece of the body; nullopt once the body has ended.
  virtual boost::asio::awaitable<Result<std::optional<std::string>>> read_some() = 0;
  // The next line without its line feed; a last line without one is given as well; nullopt
  // once the body has ended.
  virtual boost::asio::awaitable<Result<std::optional<std::string>>> read_line() = 0;
  // The rest of the body.
  virtual boost::asio::awaitable<Result<std::string>> read_all() = 0;
  // Ends the stream at once; a pending read completes with an error. Call it only from the
  // coroutine that reads or from a handler on the same strand.
  virtual void close() = 0;
};

// The HTTP/1.1 client of the Docker Engine API. Each request opens its own connection, so any
// number of requests may run at the same time.
//
// Request conventions: the target is the version prefix + path + "?" + the form-encoded query
// (no "?" without options); every request carries Host, Content-Type "application/json" and
// Content-Length. Statuses 200-299, 304 and 101 are success; any other status is the server
// error "Docker responded with status code {status}: {message}", {message} being the body's
// `message` text member, else the whole body text (empty for an empty body).
//
// Thread contract: any thread, any number of concurrent calls; the calls are coroutines on any
// Asio executor and never block a thread.
class EngineClient {
 public:
  explicit EngineClient(EngineClientSettings settings);

  const EngineClientSettings& settings() const { return settings_; }

  // Sends the request and, for a success status, gives the open answer.
  boost::asio::awaitable<Result<std::unique_ptr<EngineStream>>> open(EngineRequest request) const;
  // Sends the request and reads the whole body of a success answer.
  boost::asio::awaitable<Result<std::string>> send(EngineRequest request) const;
  // Sends the request and decodes the body of a success answer as JSON (see decode_json).
  boost::asio::awaitable<Result<nlohmann::json>> send_json(EngineRequest request) const;

 private:
  EngineClientSettings settings_;
};

// Builds a client with these settings; does no input or output.
Result<std::shared_ptr<const EngineClient>> engine_connect(EngineClientSettings settings = {});

}  // namespace kelu::docker
