// Page pushes and window look-ups on the application handle.
#include "app_util.hpp"

#include <future>
#include <memory>

#include "log_payload.hpp"

namespace kelu {
namespace {

Result<void> hand_over(AppHandle& app, const std::string& script) {
  WebView* web_view = get_main_window(app);
  if (web_view == nullptr) return fail("no main window");
  if (!web_view->evaluate_script(script)) return fail("the main window refused the script");
  return {};
}

void push_to_hook(AppHandle& app, std::string_view hook, std::string text) {
  std::string script(hook);
  script += " && ";
  script += hook;
  script += '(';
  script += log_payload(std::move(text));
  script += ')';
  // The bridge has no result: a line the page cannot take is lost without notice.
  (void)evaluate_in_main_window(app, std::move(script));
}

}  // namespace

WebView* get_main_window(AppHandle& app) { return app.window_web_view("main"); }

Result<void> evaluate_in_main_window(AppHandle& app, std::string script) {
  EventLoop& loop = app.event_loop();
  if (loop.is_main_thread()) return hand_over(app, script);

  // The task owns the promise: if the loop destroys the task unrun, the promise breaks and the
  // waiting thread wakes up instead of hanging.
  auto reply = std::make_shared<std::promise<Result<void>>>();
  auto answered = reply->get_future();
  loop.post([&app, script = std::move(script), reply = std::move(reply)] {
    reply->set_value(hand_over(app, script));
  });
  try {
    return answered.get();
  } catch (const std::future_error&) {
    return fail("the event loop has ended");
  }
}

void push_docker_log(AppHandle& app, std::string text) {
  push_to_hook(app, "handleDockerLogs", std::move(text));
}

void push_docker_pulling_log(AppHandle& app, std::string text) {
  push_to_hook(app, "handleDockerPullingLogs", std::move(text));
}

}  // namespace kelu
