/*
 * Tests the rule that decides whether a page is loaded again after its web process ends, and the
 * texts that report it. The first two tests feed made-up time points to a fresh WebProcessEnds, so
 * minutes pass without waiting. Their calls must stay in time order, because each answer depends
 * on the ends reported before it.
 */
#include "shell/web_process_ends.hpp"

#include <gtest/gtest.h>

namespace kelu {
namespace {

using std::chrono::minutes;
using std::chrono::seconds;

TEST(WebProcessEndsTest, ReloadsThreeTimesWithinFiveMinutesThenGivesUpForGood) {
  WebProcessEnds ends;
  const auto start = WebProcessEnds::Clock::time_point{} + minutes(60);
  EXPECT_TRUE(ends.reload_after(start));
  EXPECT_TRUE(ends.reload_after(start + minutes(1)));
  EXPECT_TRUE(ends.reload_after(start + minutes(2)));
  // At 4 min 59 s the three earlier ends all still lie within five minutes, so this is the fourth.
  EXPECT_FALSE(ends.reload_after(start + minutes(4) + seconds(59)));
  // Given up: no later end reloads, however long after.
  EXPECT_FALSE(ends.reload_after(start + minutes(60)));
}

// The spacing also settles the edge: at 300 s the ends at 0, 100, 200 and 300 s would make four,
// yet a reload is expected, so an end exactly five minutes old must no longer count.
TEST(WebProcessEndsTest, EndsOlderThanFiveMinutesNoLongerCount) {
  WebProcessEnds ends;
  const auto start = WebProcessEnds::Clock::time_point{} + minutes(60);
  // One end every 100 seconds: never more than three within any five minutes.
  for (int i = 0; i < 20; ++i) EXPECT_TRUE(ends.reload_after(start + seconds(100 * i))) << i;
  // A fourth end within five minutes of the last three.
  EXPECT_FALSE(ends.reload_after(start + seconds(100 * 19 + 1)));
}

TEST(WebProcessEndsTest, TextsNameTheCause) {
  const struct {
    WebProcessEnd end;
    const char* cause;
  } cases[] = {{WebProcessEnd::crashed, "crashed"},
               {WebProcessEnd::out_of_memory, "ran out of memory"},
               {WebProcessEnd::ended, "was ended"}};
  // The limits are spelled out in these texts, so a change of the rule's numbers must reach them
  // too.
  for (const auto& c : cases) {
    EXPECT_EQ(web_process_end_report(c.end, true),
              std::string("The page's web process ") + c.cause + "; loading the page again");
    EXPECT_EQ(web_process_end_report(c.end, false),
              std::string("The page's web process ") + c.cause +
                  "; it ended more than 3 times within 5 minutes, so the page is not loaded again");
    EXPECT_EQ(web_process_give_up_question(c.end, "Kelu AI"),
              std::string("Kelu AI cannot show its page: the page's web process ") + c.cause +
                  ", more than 3 times within 5 minutes. No jobs are taken while the page is "
                  "gone. Quit Kelu AI?");
  }
}

}  // namespace
}  // namespace kelu
