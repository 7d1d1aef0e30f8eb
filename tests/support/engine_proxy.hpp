#pragma once

#include <chrono>
#include <cstddef>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace kelu::testing {

// A proxy between the engine client and the real engine, on a Unix socket of its own. It
// rewrites the client's "/v1.47" prefix to the API version the engine serves, records every
// request, passes the rest of each connection through byte for byte (upgraded streams
// included) and injects faults on demand.
//
// Thread contract: any thread; the proxy serves on a thread of its own until destroyed.
class EngineProxy {
 public:
  struct Recorded {
    std::string method;
    std::string target;            // as the client sent it
    std::string forwarded_target;  // as the engine received it
    std::vector<std::pair<std::string, std::string>> headers;
    std::string body;
  };

  // A fault for requests whose target contains `match` (every request when empty).
  struct Fault {
    enum class Kind { none, answer_500, delay_head, close_mid_stream, close_after };
    Kind kind = Kind::none;
    std::string match;
    // delay_head: before the first byte of the answer; close_after: from passing the request
    // on until the connection is cut, both ways
    std::chrono::milliseconds delay{0};
    std::size_t after_bytes = 0;  // close_mid_stream: bytes of the answer passed first
  };

  // Connects nothing yet; asks the engine at `engine_address` for its API version.
  explicit EngineProxy(std::string engine_address);
  ~EngineProxy();

  std::string address() const { return address_; }
  const std::string& engine_version() const { return engine_version_; }

  void inject(Fault fault);
  std::vector<Recorded> requests() const;

 private:
  struct Impl;
  std::string address_;
  std::string engine_version_;
  std::unique_ptr<Impl> impl_;
};

}  // namespace kelu::testing
