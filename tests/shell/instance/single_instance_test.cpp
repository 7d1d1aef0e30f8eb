// Tests of the hand-over message and the instance channel over real sockets.

#include "shell/instance/single_instance.hpp"

#include <fcntl.h>
#include <glib.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <future>
#include <optional>

namespace kelu {
namespace {

namespace fs = std::filesystem;

std::string header_of(std::size_t length) {
  std::string header(handover_header_size, '\0');
  for (std::size_t i = 0; i < handover_header_size; ++i) {
    header[i] = static_cast<char>((length >> (8 * (handover_header_size - 1 - i))) & 0xff);
  }
  return header;
}

TEST(HandoverMessage, CarriesTheWorkingFolderAndEveryArgument) {
  const Handover launch{"/home/u/dir with space",
                        {"/opt/KELU_AI", "kelu-ai-desktop://x?a=1&b=\"2\"", "ü"}};
  auto message = encode_handover(launch);
  ASSERT_TRUE(message) << message.error();
  auto length = handover_body_length(message->substr(0, handover_header_size));
  ASSERT_TRUE(length) << length.error();
  EXPECT_EQ(*length, message->size() - handover_header_size);
  auto decoded = decode_handover(message->substr(handover_header_size));
  ASSERT_TRUE(decoded) << decoded.error();
  EXPECT_EQ(decoded->working_directory, launch.working_directory);
  EXPECT_EQ(decoded->arguments, launch.arguments);
}

TEST(HandoverMessage, KeepsItsSizeWithinTheLimit) {
  EXPECT_TRUE(handover_body_length(header_of(1)));
  EXPECT_EQ(*handover_body_length(header_of(max_handover_body)), max_handover_body);
  EXPECT_FALSE(handover_body_length(header_of(max_handover_body + 1)));
  EXPECT_FALSE(handover_body_length(header_of(0)));
  EXPECT_FALSE(handover_body_length(std::string("\0\0\1", 3)));

  const Handover too_long{"/", {"/opt/KELU_AI", std::string(max_handover_body, 'a')}};
  EXPECT_FALSE(encode_handover(too_long));
}

TEST(HandoverMessage, RefusesMalformedBodies) {
  for (const char* body :
       {"", "[]", "{", R"({"args":["x"]})", R"({"cwd":"/","args":[]})", R"({"cwd":"/","args":"x"})",
        R"({"cwd":1,"args":["x"]})", R"({"cwd":"/","args":["x",2]})"}) {
    EXPECT_FALSE(decode_handover(body)) << body;
  }
}

// The channel over real sockets in a scratch folder, served by GLib's default main context.
class InstanceChannelTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/kelu-instance-test-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    scratch_ = pattern;
    folder_ = scratch_ / "instance";
  }
  void TearDown() override { fs::remove_all(scratch_); }

  InstanceClaim claim_first(std::uint32_t user = current_user()) {
    auto claim = claim_instance(folder_, {"/first", {"/opt/KELU_AI"}}, user,
                                [this](Handover h) { received_.push_back(std::move(h)); });
    EXPECT_TRUE(claim) << claim.error();
    EXPECT_TRUE(claim && claim->channel);
    return claim ? std::move(*claim) : InstanceClaim{};
  }

  // A later launch on a thread of its own, while this thread serves the running instance.
  Result<InstanceClaim> later_launch(Handover launch) {
    auto later = std::async(std::launch::async, [this, launch] {
      return claim_instance(folder_, launch, current_user(), [](Handover) {});
    });
    serve_until(
        [&] { return later.wait_for(std::chrono::seconds(0)) == std::future_status::ready; });
    return later.get();
  }

  template <typename Done>
  void serve_until(Done done) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(8);
    while (!done() && std::chrono::steady_clock::now() < deadline) {
      while (g_main_context_iteration(nullptr, FALSE)) {
      }
      g_usleep(2000);
    }
  }

  int connect_raw() {
    int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const std::string path = (folder_ / "instance.sock").string();
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    EXPECT_EQ(connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    return fd;
  }

  // What the running instance answers a raw message: the receipt byte, or nothing (closed).
  std::optional<char> answer_of(int fd) {
    std::optional<char> answer;
    bool closed = false;
    serve_until([&] {
      char byte = 0;
      const ssize_t n = recv(fd, &byte, 1, MSG_DONTWAIT);
      if (n == 1) answer = byte;
      closed = n >= 0;
      return closed;
    });
    EXPECT_TRUE(closed) << "the running instance left the connection open";
    return answer;
  }

  fs::path scratch_;
  fs::path folder_;
  std::vector<Handover> received_;
};

TEST_F(InstanceChannelTest, HandsALaterLaunchToTheRunningInstance) {
  auto first = claim_first();
  EXPECT_EQ(fs::status(folder_).permissions() & fs::perms::all, fs::perms::owner_all);

  auto later = later_launch({"/work dir", {"/opt/KELU_AI", "kelu-ai-desktop://login"}});
  ASSERT_TRUE(later) << later.error();
  EXPECT_EQ(later->channel, nullptr);
  serve_until([&] { return !received_.empty(); });
  ASSERT_EQ(received_.size(), 1u);
  EXPECT_EQ(received_[0].working_directory, "/work dir");
  EXPECT_EQ(received_[0].arguments,
            (std::vector<std::string>{"/opt/KELU_AI", "kelu-ai-desktop://login"}));
}

TEST_F(InstanceChannelTest, RefusesPeersOfAnotherUser) {
  // The running instance accepts only another user, so this process's launch is such a peer.
  auto first = claim_first(current_user() + 1);
  auto later = later_launch({"/", {"/opt/KELU_AI"}});
  ASSERT_TRUE(later) << later.error();
  EXPECT_EQ(later->channel, nullptr);
  EXPECT_EQ(later->silent_holder, "it did not take this launch's hand-over");
  EXPECT_TRUE(received_.empty());
}

TEST_F(InstanceChannelTest, AHolderThatNeverListensIsSilent) {
  fs::create_directories(folder_);
  fs::permissions(folder_, fs::perms::owner_all);
  const int lock = open((folder_ / "instance.lock").c_str(), O_RDWR | O_CREAT, 0600);
  ASSERT_EQ(flock(lock, LOCK_EX), 0);
  auto later = claim_instance(folder_, {"/", {"/opt/KELU_AI"}}, current_user(), [](Handover) {});
  close(lock);
  ASSERT_TRUE(later) << later.error();
  EXPECT_EQ(later->channel, nullptr);
  EXPECT_EQ(later->silent_holder, "it did not listen for launches within 10 seconds");
}

TEST_F(InstanceChannelTest, ClosesOversizedTruncatedAndMalformedMessagesUnanswered) {
  auto first = claim_first();

  const int oversized = connect_raw();
  const std::string header = header_of(max_handover_body + 1);
  ASSERT_EQ(send(oversized, header.data(), header.size(), 0), 4);
  EXPECT_EQ(answer_of(oversized), std::nullopt);
  close(oversized);

  const int malformed = connect_raw();
  const std::string bad = header_of(2) + "[]";
  ASSERT_EQ(send(malformed, bad.data(), bad.size(), 0), 6);
  EXPECT_EQ(answer_of(malformed), std::nullopt);
  close(malformed);

  // Half a message, then silence: the connection stalls, but later launches still get through.
  const int stalled = connect_raw();
  const std::string half = header_of(100) + "{\"cwd\":";
  ASSERT_GT(send(stalled, half.data(), half.size(), 0), 0);

  // A body of exactly the limit is taken.
  const std::string prefix = R"({"cwd":"/","args":["/opt/KELU_AI",")";
  const std::string suffix = "\"]}";
  const std::string padding(max_handover_body - prefix.size() - suffix.size(), 'p');
  const std::string body = prefix + padding + suffix;
  ASSERT_EQ(body.size(), max_handover_body);
  const int largest = connect_raw();
  const std::string message = header_of(body.size()) + body;
  ASSERT_EQ(send(largest, message.data(), message.size(), 0), static_cast<ssize_t>(message.size()));
  EXPECT_EQ(answer_of(largest), '\x01');
  close(largest);
  close(stalled);

  ASSERT_EQ(received_.size(), 1u);
  EXPECT_EQ(received_[0].arguments[1], padding);
}

TEST_F(InstanceChannelTest, ReleasedChannelLetsTheNextLaunchRun) {
  auto first = claim_first();
  first.channel->release();
  EXPECT_FALSE(fs::exists(folder_ / "instance.sock"));
  auto next = claim_instance(folder_, {"/", {"/opt/KELU_AI"}}, current_user(), [](Handover) {});
  ASSERT_TRUE(next) << next.error();
  EXPECT_NE(next->channel, nullptr);
}

TEST_F(InstanceChannelTest, RefusesAFolderOthersCanEnter) {
  fs::create_directories(folder_);
  chmod(folder_.c_str(), 0755);
  auto claim = claim_instance(folder_, {"/", {"/opt/KELU_AI"}}, current_user(), [](Handover) {});
  ASSERT_FALSE(claim);
  EXPECT_EQ(claim.error(),
            "The instance folder " + folder_.string() + " is not private to this user");
}

}  // namespace
}  // namespace kelu
