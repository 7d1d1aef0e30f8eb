// The bounded byte queue between two threads and the one-time names of streams.
#include <gtest/gtest.h>

#include <future>
#include <numeric>
#include <thread>

#include "byte_stream.hpp"
#include "stream_offers.hpp"

namespace kelu {
namespace {

using namespace std::chrono_literals;

std::string read_all(ByteStream& stream, std::size_t step) {
  std::string text;
  std::vector<std::uint8_t> buffer(step);
  while (true) {
    auto read = stream.read(buffer.data(), buffer.size());
    if (!read) return text + "|error: " + read.error();
    if (*read == 0) return text;
    text.append(reinterpret_cast<const char*>(buffer.data()), *read);
  }
}

TEST(ByteStreamTest, BytesArriveInOrderWhileTheWriterWaitsForRoom) {
  ByteStream stream(10);
  std::vector<std::uint8_t> bytes(1000);
  std::iota(bytes.begin(), bytes.end(), 0);
  auto writer = std::async(std::launch::async, [&] {
    for (std::size_t at = 0; at < bytes.size(); at += 7) {
      if (!stream.write(bytes.data() + at, std::min<std::size_t>(7, bytes.size() - at))) return;
    }
    stream.finish();
  });
  const std::string read = read_all(stream, 3);
  writer.get();
  EXPECT_EQ(read, std::string(bytes.begin(), bytes.end()));
}

// A reader with a large buffer gets it filled from many small writes (up to the queue's room),
// and the rest at the end.
TEST(ByteStreamTest, AReadWaitsForAsManyBytesAsItAsksForOrTheEnd) {
  ByteStream stream(64);
  const std::vector<std::uint8_t> bytes(250, 7);
  auto writer = std::async(std::launch::async, [&] {
    for (std::size_t at = 0; at < bytes.size(); at += 5) {
      std::this_thread::sleep_for(1ms);
      if (!stream.write(bytes.data() + at, 5)) return;
    }
    stream.finish();
  });
  std::vector<std::size_t> counts;
  std::uint8_t buffer[100];
  for (auto read = stream.read(buffer, 40); read.ok() && *read > 0;
       read = stream.read(buffer, counts.size() < 3 ? 40 : 100)) {
    counts.push_back(*read);
  }
  writer.get();
  // Asking for more than the queue may hold waits for a full queue.
  EXPECT_EQ(counts, (std::vector<std::size_t>{40, 40, 40, 64, 64, 2}));
}

TEST(ByteStreamTest, AFailureComesAfterTheBytesBeforeIt) {
  ByteStream stream;
  const std::uint8_t bytes[] = {'a', 'b'};
  ASSERT_TRUE(stream.write(bytes, 2));
  stream.finish("the engine went away");
  EXPECT_EQ(read_all(stream, 1), "ab|error: the engine went away");
}

TEST(ByteStreamTest, ClosingReleasesAWaitingWriterAndDropsWhatIsHeld) {
  ByteStream stream(4);
  const std::uint8_t bytes[8] = {};
  auto writer = std::async(std::launch::async, [&] { return stream.write(bytes, 8); });
  EXPECT_EQ(writer.wait_for(100ms), std::future_status::timeout);  // full: it waits
  stream.close();
  EXPECT_FALSE(writer.get());
  EXPECT_FALSE(stream.write(bytes, 1));
  EXPECT_EQ(read_all(stream, 4), "");
}

TEST(StreamOffersTest, AStreamIsClaimedOnceAndAWithdrawnOneIsClosed) {
  StreamOffers offers;
  auto bytes = std::make_shared<ByteStream>();
  const std::string name = offers.offer({bytes, 3});
  const std::string other_name = offers.offer({std::make_shared<ByteStream>(), 0});
  EXPECT_NE(name, other_name);
  EXPECT_EQ(name.size(), 32u);
  EXPECT_EQ(name.find_first_not_of("0123456789abcdef"), std::string::npos);
  EXPECT_FALSE(offers.claim(""));
  EXPECT_FALSE(offers.claim(name.substr(0, name.size() - 1)));
  auto claimed = offers.claim(name);
  ASSERT_TRUE(claimed);
  EXPECT_EQ(claimed->size, 3u);
  EXPECT_EQ(claimed->bytes, bytes);
  EXPECT_FALSE(offers.claim(name));
  offers.withdraw(name);  // claimed: untouched
  const std::uint8_t byte = 1;
  EXPECT_TRUE(bytes->write(&byte, 1));

  auto unclaimed = std::make_shared<ByteStream>();
  const std::string left = offers.offer({unclaimed, 1});
  offers.withdraw(left);
  EXPECT_FALSE(unclaimed->write(&byte, 1));
  EXPECT_FALSE(offers.claim(left));
}

}  // namespace
}  // namespace kelu
