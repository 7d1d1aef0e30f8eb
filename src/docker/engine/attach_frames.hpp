// Reads the engine's multiplexed attach stream into frames and lines. One thread at a time.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kelu::docker {

// Output of one of a container's streams (1 standard output, 2 standard error; other kinds
// are carried alike).
struct OutputPiece {
  std::uint8_t stream = 0;
  std::string bytes;
};

// Reads the multiplexed stream of an attached container without a terminal: frames of an
// 8-byte header (the stream's number, three unused bytes, the payload's length as a big-endian
// 32-bit number) followed by the payload. The engine sends this form whatever content type it
// names. A frame's payload is given out as soon as any of it has arrived, so no frame is held
// back for its end and no length in a header makes the reader buffer more than it was fed.
//
// Thread contract: one thread at a time.
class FrameReader {
 public:
  // Adds bytes of the stream.
  void feed(std::string_view bytes);
  // The next piece of payload that has arrived (at most up to its frame's end), or nullopt
  // when everything fed so far has been given out.
  std::optional<OutputPiece> next();
  // Whether the bytes fed so far end inside a frame (header or payload). At the end of the
  // stream this means that the stream broke off.
  bool inside_frame() const;

 private:
  std::string input_;
  std::size_t position_ = 0;
  std::uint8_t stream_ = 0;
  std::uint64_t payload_left_ = 0;  // of the frame being read; 0 between frames
};

// Cuts each stream's output into lines at its line feeds. A line that arrives in several
// pieces is carried over, per stream, until its line feed; one that reaches kLongestLine bytes
// without a line feed is handed on as a line of that length, and what follows starts the next.
// Nothing is trimmed (a carriage return before the line feed stays in the line).
//
// Thread contract: one thread at a time.
class LineSplitter {
 public:
  static constexpr std::size_t kLongestLine = std::size_t{1} << 20;  // 1 MiB

  // The lines that `bytes` completes on `stream`, in order, without their line feeds.
  std::vector<std::string> add(std::uint8_t stream, std::string_view bytes);
  // The unfinished line of every stream that has one, in stream order; none is kept after.
  std::vector<std::string> take_tails();

 private:
  std::map<std::uint8_t, std::string> tails_;
};

}  // namespace kelu::docker
