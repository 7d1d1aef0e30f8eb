// Byte streams offered to the page under one-time names. Any thread.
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

// The streams that a command's answer hands to the page: each one is known by a name of its
// own, 128 random bits as 32 lower-case hexadecimal digits, until the page claims it (once: the
// first claim takes it away) or it is withdrawn. A withdrawn stream that nobody claimed is
// closed. Any thread.
class StreamOffers {
 public:
  StreamOffers() = default;
  StreamOffers(const StreamOffers&) = delete;
  StreamOffers& operator=(const StreamOffers&) = delete;

  // The name by which the page claims `stream`.
  std::string offer(OfferedStream stream);

  // The stream named `name`, taken away; nullptr when none is offered by that name.
  std::shared_ptr<OfferedStream> claim(std::string_view name);

  // Takes the stream named `name` away unclaimed and closes it; nothing when it was claimed.
  void withdraw(std::string_view name);

 private:
  std::mutex mutex_;
  std::unordered_map<std::string, std::shared_ptr<OfferedStream>> offered_;
};

}  // namespace kelu
