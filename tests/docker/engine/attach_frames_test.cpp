#include "docker/engine/attach_frames.hpp"

#include <gtest/gtest.h>

#include <map>

namespace kelu::docker {
namespace {

std::string frame(std::uint8_t stream, std::string_view payload) {
  std::string bytes{static_cast<char>(stream), 0, 0, 0};
  const auto size = static_cast<std::uint32_t>(payload.size());
  for (int shift = 24; shift >= 0; shift -= 8) bytes += static_cast<char>((size >> shift) & 0xFF);
  bytes += payload;
  return bytes;
}

// Every stream's bytes, fed to the reader in pieces of `step` bytes.
std::map<std::uint8_t, std::string> demultiplex(const std::string& stream, std::size_t step) {
  FrameReader reader;
  std::map<std::uint8_t, std::string> out;
  for (std::size_t i = 0; i < stream.size(); i += step) {
    reader.feed(std::string_view(stream).substr(i, step));
    while (auto piece = reader.next()) {
      EXPECT_FALSE(piece->bytes.empty());
      out[piece->stream] += piece->bytes;
    }
  }
  EXPECT_FALSE(reader.inside_frame());
  return out;
}

TEST(FrameReaderTest, StreamsComeOutWholeHoweverTheBytesArrive) {
  const std::string payload_70k(70'000, 'p');
  const std::string stream = frame(1, "out one\n") + frame(2, "err\n") + frame(1, "") +
                             frame(1, payload_70k) + frame(3, "system") + frame(1, "out two");
  const std::map<std::uint8_t, std::string> expected{
      {1, "out one\n" + payload_70k + "out two"}, {2, "err\n"}, {3, "system"}};
  for (const std::size_t step : {std::size_t{1}, std::size_t{3}, std::size_t{8}, std::size_t{9},
                                 std::size_t{4096}, stream.size()}) {
    EXPECT_EQ(demultiplex(stream, step), expected) << "step " << step;
  }
}

TEST(FrameReaderTest, AFrameIsGivenOutAsItArrivesAndAStreamCutInsideOneIsSeen) {
  FrameReader reader;
  const std::string whole = frame(1, "abcdef");
  reader.feed(whole.substr(0, 5));  // inside the header
  EXPECT_FALSE(reader.next());
  EXPECT_TRUE(reader.inside_frame());
  reader.feed(whole.substr(5, 6));  // header done, three payload bytes
  auto piece = reader.next();
  ASSERT_TRUE(piece);
  EXPECT_EQ(piece->stream, 1);
  EXPECT_EQ(piece->bytes, "abc");
  EXPECT_TRUE(reader.inside_frame());
  reader.feed(whole.substr(11));
  piece = reader.next();
  ASSERT_TRUE(piece);
  EXPECT_EQ(piece->bytes, "def");
  EXPECT_FALSE(reader.inside_frame());

  // A header that announces 4 GiB buffers nothing beyond what was fed.
  reader.feed(std::string("\x01\0\0\0\xff\xff\xff\xff", 8) + "xy");
  piece = reader.next();
  ASSERT_TRUE(piece);
  EXPECT_EQ(piece->bytes, "xy");
  EXPECT_TRUE(reader.inside_frame());
}

TEST(LineSplitterTest, LinesAreCutAtLineFeedsAndCarriedOverPerStream) {
  LineSplitter lines;
  using Lines = std::vector<std::string>;
  EXPECT_EQ(lines.add(1, "abc\n"), Lines{"abc"});
  EXPECT_EQ(lines.add(1, "\n\n"), (Lines{"", ""}));
  EXPECT_EQ(lines.add(1, "{\"status\":\"suc"), Lines{});
  EXPECT_EQ(lines.add(2, "err "), Lines{});
  EXPECT_EQ(lines.add(1, "cess\"}\r\nnext"), Lines{"{\"status\":\"success\"}\r"});
  EXPECT_EQ(lines.add(2, "line\n"), Lines{"err line"});
  EXPECT_EQ(lines.add(2, "tail"), Lines{});
  EXPECT_EQ(lines.take_tails(), (Lines{"next", "tail"}));
  EXPECT_EQ(lines.take_tails(), Lines{});
}

TEST(LineSplitterTest, ALineThatReachesTheBoundWithoutLineFeedIsHandedOn) {
  constexpr std::size_t kBound = LineSplitter::kLongestLine;
  const std::string full(kBound, 'x');
  using Lines = std::vector<std::string>;
  LineSplitter lines;
  // Just under the bound a line is still carried over, and its line feed ends it.
  EXPECT_EQ(lines.add(1, full.substr(1)), Lines{});
  EXPECT_EQ(lines.add(1, "\n"), Lines{full.substr(1)});
  // Fed in pieces, the line is handed on the moment it reaches the bound; the rest carries on.
  for (std::size_t at = 0; at + 4096 <= kBound - 4096; at += 4096) {
    ASSERT_EQ(lines.add(1, full.substr(0, 4096)), Lines{});
  }
  EXPECT_EQ(lines.add(2, "other stream"), Lines{});
  EXPECT_EQ(lines.add(1, full.substr(0, 4096) + "yz\n"), (Lines{full, "yz"}));
  // One piece of several bounds' worth: whole bounds first, the remainder carried over.
  EXPECT_EQ(lines.add(1, full + full + "tail"), (Lines{full, full}));
  EXPECT_EQ(lines.take_tails(), (Lines{"tail", "other stream"}));
  // A line feed right after a full line ends an empty line.
  EXPECT_EQ(lines.add(1, full + "\nnext\n"), (Lines{full, "", "next"}));
}

}  // namespace
}  // namespace kelu::docker
