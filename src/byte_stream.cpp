// A bounded byte queue between a writer thread and a reader thread.
#include "byte_stream.hpp"

#include <algorithm>
#include <cstring>

namespace kelu {

bool ByteStream::write(const std::uint8_t* data, std::size_t size) {
  std::unique_lock lock(mutex_);
  while (size > 0) {
    taken_.wait(lock, [&] { return closed_ || held_ < capacity_; });
    if (closed_) return false;
    const std::size_t room = std::min(size, capacity_ - held_);
    pieces_.emplace_back(data, data + room);
    held_ += room;
    data += room;
    size -= room;
    if (wanted_ && held_ >= *wanted_) arrived_.notify_one();
  }
  return !closed_;
}

void ByteStream::finish(std::optional<std::string> failure) {
  std::lock_guard lock(mutex_);
  finished_ = true;
  failure_ = std::move(failure);
  arrived_.notify_one();
}

Result<std::size_t> ByteStream::read(std::uint8_t* buffer, std::size_t size) {
  std::unique_lock lock(mutex_);
  wanted_ = std::clamp<std::size_t>(size, 1, capacity_);
  arrived_.wait(lock, [&] { return closed_ || finished_ || held_ >= *wanted_; });
  wanted_.reset();
  return take(buffer, size);
}

Result<std::size_t> ByteStream::take(std::uint8_t* buffer, std::size_t size) {
  if (closed_) return std::size_t{0};
  if (held_ == 0) {
    if (failure_) return fail(*failure_);
    return std::size_t{0};
  }
  std::size_t copied = 0;
  while (copied < size && !pieces_.empty()) {
    const auto& front = pieces_.front();
    const std::size_t count = std::min(size - copied, front.size() - front_offset_);
    std::memcpy(buffer + copied, front.data() + front_offset_, count);
    copied += count;
    front_offset_ += count;
    if (front_offset_ == front.size()) {
      pieces_.pop_front();
      front_offset_ = 0;
    }
  }
  held_ -= copied;
  if (copied > 0) taken_.notify_one();
  return copied;
}

void ByteStream::close() {
  std::lock_guard lock(mutex_);
  closed_ = true;
  pieces_.clear();
  held_ = 0;
  arrived_.notify_one();
  taken_.notify_one();
}

}  // namespace kelu
