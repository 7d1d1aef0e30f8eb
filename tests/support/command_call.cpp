/*
 * Sends a command to a dispatcher and turns the answer it gives through a callback into a future,
 * or into text after a bounded wait.
 */
#include "support/command_call.hpp"

#include <gtest/gtest.h>

#include <chrono>

namespace kelu::testing {

std::future<std::string> start_command(Dispatcher& dispatcher, std::string name,
                                       CommandArguments arguments, std::shared_ptr<AppHandle> app) {
  // Shared with the responder, because the answer may come after this function has returned. It
  // takes one answer; a second set_value would throw.
  auto answer = std::make_shared<std::promise<std::string>>();
  auto answered = answer->get_future();
  Request request{std::move(name), std::move(arguments), std::move(app),
                  Responder([answer](Result<std::string> r) {
                    answer->set_value(r ? *r : "error: " + r.error());
                  })};
  EXPECT_TRUE(dispatcher.dispatch_command(request)) << request.command;
  return answered;
}

std::string call_command(Dispatcher& dispatcher, std::string name, CommandArguments arguments,
                         std::shared_ptr<AppHandle> app) {
  auto answered = start_command(dispatcher, std::move(name), std::move(arguments), std::move(app));
  // Giving up drops only the future; a late answer still finds its promise alive in the responder.
  if (answered.wait_for(std::chrono::seconds(10)) != std::future_status::ready) return "no answer";
  return answered.get();
}

}  // namespace kelu::testing
