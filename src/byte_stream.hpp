// Bytes on their way from one writer thread to one reader thread. Any thread.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "result.hpp"

namespace kelu {

// A bounded queue of bytes between one writer and one reader, each on a thread of its own:
// the writer waits while `capacity` bytes are held, the reader until as many as it asked for
// are. Each side is woken only when its wait can end, not for every write or read. Either side
// may end it: the writer with finish() (at the end of the bytes or with a failure), the
// reader with close() (it wants no more; every later write answers false at once). Any
// thread.
class ByteStream {
 public:
  explicit ByteStream(std::size_t capacity = 4 * 1024 * 1024) : capacity_(capacity) {}
  ByteStream(const ByteStream&) = delete;
  ByteStream& operator=(const ByteStream&) = delete;

  // The writer's side. write() blocks while the queue is full; false once the reader has
  // closed the stream (the bytes are then dropped). Nothing is written after finish().
  bool write(const std::uint8_t* data, std::size_t size);
  void finish(std::optional<std::string> failure = std::nullopt);

  // The reader's side. read() blocks until `size` bytes (or as many as the queue holds at most)
  // or the end arrive, so that a reader with a large buffer wakes once for many small writes:
  // the count copied into `buffer` (at most `size`), 0 at the end, or the writer's failure.
  // After close() the writer's bytes are dropped and the held ones freed.
  Result<std::size_t> read(std::uint8_t* buffer, std::size_t size);
  void close();

 private:
  Result<std::size_t> take(std::uint8_t* buffer, std::size_t size);

  const std::size_t capacity_;
  std::mutex mutex_;
  std::condition_variable arrived_;  // the reader's wait
  std::condition_variable taken_;    // the writer's wait
  // The bytes that the waiting reader asked for; none while it does not wait.
  std::optional<std::size_t> wanted_;
  std::deque<std::vector<std::uint8_t>> pieces_;
  std::size_t front_offset_ = 0;  // bytes of the front piece already read
  std::size_t held_ = 0;
  bool finished_ = false;
  bool closed_ = false;
  std::optional<std::string> failure_;
};

}  // namespace kelu
