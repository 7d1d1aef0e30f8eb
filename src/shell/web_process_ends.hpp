// What the shell does when the web process of its page ends (crashed, killed, out of memory):
// it reloads the page, unless the page has ended too often of late, and then it stops
// reloading and asks the user whether to quit. The rule and its texts; no toolkit.
//
// Thread contract: main thread only.

#pragma once

#include <chrono>
#include <cstddef>
#include <deque>
#include <string>

namespace kelu {

// Why the web process ended, as the web view tells it.
enum class WebProcessEnd { crashed, out_of_memory, ended };

// The ends that the shell answers with a reload within `recent_ends_window`; one more gives up.
inline constexpr std::size_t reloads_within_window = 3;
inline constexpr std::chrono::minutes recent_ends_window{5};

// Counts the ends of the web process and says, for each, whether to reload the page.
class WebProcessEnds {
 public:
  using Clock = std::chrono::steady_clock;

  // Records an end at `now`; true when the page is to be loaded again, false once this is more
  // than reloads_within_window ends within recent_ends_window (then no later end reloads
  // either: the shell gives up for good rather than spin).
  bool reload_after(Clock::time_point now);

 private:
  std::deque<Clock::time_point> recent_;
  bool given_up_ = false;
};

// "crashed", "ran out of memory" or "was ended": how the log line and the texts name the cause.
std::string web_process_end_cause(WebProcessEnd end);

// The line written to standard error, which also goes out as the crash report's message.
std::string web_process_end_report(WebProcessEnd end, bool reloading);

// The question shown once the shell has given up, naming the cause.
std::string web_process_give_up_question(WebProcessEnd end, const std::string& product_name);

}  // namespace kelu
