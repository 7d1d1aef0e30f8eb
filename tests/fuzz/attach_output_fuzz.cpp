// The attach stream's frame reader and the line splitter, fed the same bytes whole and in
// pieces whose sizes the input chooses. Every stream's bytes come out the same either way, and
// the lines of each stream, joined with line feeds and followed by its unfinished line, give
// back exactly those bytes (the inputs stay far below the longest line the splitter carries).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <string>
#include <string_view>

#include "docker/engine/attach_frames.hpp"

namespace {

using kelu::docker::FrameReader;
using kelu::docker::LineSplitter;

struct Streams {
  std::map<std::uint8_t, std::string> bytes;
  std::map<std::uint8_t, std::string> lines;  // each line followed by a line feed
  bool inside_frame = false;
};

// The first byte of `data` picks the piece sizes (1 to 256 bytes, cycling through the input).
Streams read(std::string_view data, bool in_pieces) {
  FrameReader frames;
  LineSplitter splitter;
  Streams out;
  std::size_t at = 0;
  std::size_t turn = 0;
  while (at < data.size()) {
    const std::size_t step =
        in_pieces ? 1 + static_cast<std::uint8_t>(data[turn++ % data.size()]) : data.size();
    frames.feed(data.substr(at, step));
    at += step;
    while (auto piece = frames.next()) {
      if (piece->bytes.empty()) std::abort();
      out.bytes[piece->stream] += piece->bytes;
      for (const std::string& line : splitter.add(piece->stream, piece->bytes)) {
        if (line.find('\n') != std::string::npos) std::abort();
        out.lines[piece->stream] += line + '\n';
      }
    }
  }
  out.inside_frame = frames.inside_frame();
  // The unfinished lines, in stream order, belong to streams that have bytes.
  auto tails = splitter.take_tails();
  auto tail = tails.begin();
  for (auto& [stream, text] : out.bytes) {
    if (!text.empty() && text.back() != '\n') {
      if (tail == tails.end()) std::abort();
      out.lines[stream] += *tail++;
    }
  }
  if (tail != tails.end()) std::abort();
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const Streams whole = read(input, false);
  const Streams pieces = read(input, true);
  if (whole.bytes != pieces.bytes || whole.inside_frame != pieces.inside_frame) std::abort();
  for (const auto& [stream, text] : whole.bytes) {
    const auto lines = whole.lines.find(stream);
    if (lines == whole.lines.end() ? !text.empty() : lines->second != text) std::abort();
  }
  return 0;
}
