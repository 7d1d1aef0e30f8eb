// Byte streams offered to the page at one-time addresses of the application's origin. Any
// thread.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>

#include "byte_stream.hpp"

namespace kelu {

// A stream of bytes of a known length, as the page reads it.
struct OfferedStream {
  std::shared_ptr<ByteStream> bytes;
  std::uint64_t size = 0;
};

// The streams that a command's answer hands to the page: each one sits at a path of its own
// under "/_bytes/", named by 128 random bits, until the page claims it (once: the first claim
// takes it away) or it is withdrawn. A withdrawn stream that nobody claimed is closed. Any
// thread.
class StreamOffers {
 public:
  static constexpr std::string_view path_prefix = "/_bytes/";

  StreamOffers() = default;
  StreamOffers(const StreamOffers&) = delete;
  StreamOffers& operator=(const StreamOffers&) = delete;

  // The path at which the page finds `stream`.
  std::string offer(OfferedStream stream);

  // The stream at `path`, taken away; nullptr when none is offered there.
  std::shared_ptr<OfferedStream> claim(std::string_view path);

  // Takes the stream at `path` away unclaimed and closes it; nothing when it was claimed.
  void withdraw(std::string_view path);

 private:
  std::mutex mutex_;
  std::unordered_map<std::string, std::shared_ptr<OfferedStream>> offered_;
};

}  // namespace kelu
