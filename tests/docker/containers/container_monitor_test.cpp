#include "docker/containers/container_monitor.hpp"

#include <gtest/gtest.h>

namespace kelu::docker {
namespace {

using namespace std::chrono_literals;

TEST(FormatDurationTest, TheLargestUnitThatFitsWithTheWholeFraction) {
  const struct {
    std::chrono::nanoseconds duration;
    const char* text;
  } cases[] = {
      {600s, "600s"},
      {1500ms, "1.5s"},
      {12'345'678ns, "12.345678ms"},
      {0ns, "0ns"},
      {999ns, "999ns"},
      {1us, "1\u00B5s"},
      {1'001ns, "1.001\u00B5s"},
      {1'000'000'001ns, "1.000000001s"},
      {5ms, "5ms"},
      {-3ns, "0ns"},
  };
  for (const auto& c : cases) EXPECT_EQ(format_duration(c.duration), c.text) << c.text;
}

TEST(SuccessLineTest, AllThreeWordsAnywhereCaseSensitive) {
  EXPECT_TRUE(is_success_line(R"({"status":"success","output_path":"/tmp/r.bin"})"));
  EXPECT_TRUE(is_success_line(R"({"status":"error","output":"unsuccessful"})"));
  EXPECT_TRUE(is_success_line("success status output"));
  EXPECT_FALSE(is_success_line(R"({"status":"succ)"));
  EXPECT_FALSE(is_success_line(R"({"Status":"success","output":"x"})"));
}

TEST(ContainerStateTest, AbsentMembersTakeTheirDefaultsAndWrongTypesDoNotDecode) {
  const auto state = [](const char* text) {
    return read_container_state(nlohmann::json::parse(text));
  };
  auto full = state(R"({"State":{"Running":true,"Status":"running","ExitCode":-1}})");
  ASSERT_TRUE(full.ok() && *full);
  EXPECT_TRUE((*full)->running);
  EXPECT_EQ((*full)->status, "running");
  EXPECT_EQ((*full)->exit_code, -1);

  auto empty = state(R"({"State":{}})");
  ASSERT_TRUE(empty.ok() && *empty);
  EXPECT_FALSE((*empty)->running);
  EXPECT_EQ((*empty)->status, "dead");
  EXPECT_EQ((*empty)->exit_code, 0);

  for (const char* none : {R"({})", R"({"State":null})"}) {
    auto absent = state(none);
    ASSERT_TRUE(absent.ok()) << none;
    EXPECT_FALSE(*absent) << none;
  }
  for (const char* bad : {"[]", R"({"State":3})", R"({"State":{"ExitCode":"1"}})"}) {
    auto decoded = state(bad);
    ASSERT_FALSE(decoded.ok()) << bad;
    EXPECT_TRUE(decoded.error().starts_with("Failed to deserialize JSON: invalid type: "))
        << decoded.error();
  }
}

}  // namespace
}  // namespace kelu::docker
