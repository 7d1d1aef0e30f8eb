// The attach stream's frames and the output lines cut from them.
#include "docker/engine/attach_frames.hpp"

namespace kelu::docker {
namespace {

constexpr std::size_t kHeaderSize = 8;

}  // namespace

void FrameReader::feed(std::string_view bytes) {
  // Drop what has been given out before growing the buffer.
  input_.erase(0, position_);
  position_ = 0;
  input_.append(bytes);
}

std::optional<OutputPiece> FrameReader::next() {
  while (true) {
    const std::size_t available = input_.size() - position_;
    if (payload_left_ > 0) {
      if (available == 0) return std::nullopt;
      const std::size_t take = static_cast<std::size_t>(
          std::min<std::uint64_t>(payload_left_, static_cast<std::uint64_t>(available)));
      OutputPiece piece{stream_, input_.substr(position_, take)};
      position_ += take;
      payload_left_ -= take;
      return piece;
    }
    if (available < kHeaderSize) return std::nullopt;
    const auto byte = [&](std::size_t i) {
      return static_cast<std::uint8_t>(input_[position_ + i]);
    };
    stream_ = byte(0);
    payload_left_ = (std::uint64_t{byte(4)} << 24) | (std::uint64_t{byte(5)} << 16) |
                    (std::uint64_t{byte(6)} << 8) | std::uint64_t{byte(7)};
    position_ += kHeaderSize;  // an empty frame carries nothing and is passed over
  }
}

bool FrameReader::inside_frame() const { return payload_left_ > 0 || position_ < input_.size(); }

std::vector<std::string> LineSplitter::add(std::uint8_t stream, std::string_view bytes) {
  std::vector<std::string> lines;
  std::string& tail = tails_[stream];
  while (!bytes.empty()) {
    // The carried-over line is always shorter than the bound, so there is room.
    const std::size_t room = kLongestLine - tail.size();
    const auto feed = bytes.substr(0, room).find('\n');
    if (feed == std::string_view::npos && bytes.size() < room) {
      tail.append(bytes);
      break;
    }
    const std::size_t take = feed == std::string_view::npos ? room : feed;
    tail.append(bytes.substr(0, take));
    lines.push_back(std::move(tail));
    tail.clear();
    bytes.remove_prefix(feed == std::string_view::npos ? take : take + 1);
  }
  if (tail.empty()) tails_.erase(stream);
  return lines;
}

std::vector<std::string> LineSplitter::take_tails() {
  std::vector<std::string> tails;
  for (auto& [stream, tail] : tails_) tails.push_back(std::move(tail));
  tails_.clear();
  return tails;
}

}  // namespace kelu::docker
