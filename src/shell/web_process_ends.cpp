// The rule for reloading the page after its web process ended, and its texts.

#include "shell/web_process_ends.hpp"

namespace kelu {

bool WebProcessEnds::reload_after(Clock::time_point now) {
  if (given_up_) return false;
  while (!recent_.empty() && now - recent_.front() >= recent_ends_window) recent_.pop_front();
  recent_.push_back(now);
  given_up_ = recent_.size() > reloads_within_window;
  return !given_up_;
}

std::string web_process_end_cause(WebProcessEnd end) {
  switch (end) {
    case WebProcessEnd::out_of_memory:
      return "ran out of memory";
    case WebProcessEnd::ended:
      return "was ended";
    case WebProcessEnd::crashed:
      break;
  }
  return "crashed";
}

std::string web_process_end_report(WebProcessEnd end, bool reloading) {
  return "The page's web process " + web_process_end_cause(end) +
         (reloading ? "; loading the page again"
                    : "; it ended more than " + std::to_string(reloads_within_window) +
                          " times within " + std::to_string(recent_ends_window.count()) +
                          " minutes, so the page is not loaded again");
}

std::string web_process_give_up_question(WebProcessEnd end, const std::string& product_name) {
  return product_name + " cannot show its page: the page's web process " +
         web_process_end_cause(end) + ", more than " + std::to_string(reloads_within_window) +
         " times within " + std::to_string(recent_ends_window.count()) +
         " minutes. No jobs are taken while the page is gone. Quit " + product_name + "?";
}

}  // namespace kelu
