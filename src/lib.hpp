// The page command table and the dispatcher. The table is built before dispatching starts; dispatch
// is main thread only.
#pragma once

#include <utility>  // boost 1.74 awaitable.hpp uses std::exchange without it

#include <boost/asio/awaitable.hpp>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <variant>

#include "command_inputs.hpp"
#include "command_request.hpp"
#include "command_runtime.hpp"
#include "managed_state.hpp"
#include "result.hpp"
#include "settings.hpp"

namespace kelu {

// A command that runs on the main thread inside the dispatch.
using SyncCommand = std::function<Result<AnswerValue>(CommandInputs&)>;
// A command that runs as one task on the command runtime.
using AsyncCommand = std::function<boost::asio::awaitable<Result<AnswerValue>>(CommandInputs&)>;

// The page commands by name (names compared byte for byte).
class CommandTable {
 public:
  void add(std::string name, SyncCommand body);
  void add(std::string name, AsyncCommand body);

  using Body = std::variant<SyncCommand, AsyncCommand>;
  const Body* find(std::string_view name) const;

 private:
  std::unordered_map<std::string, Body> bodies_;
};

// The application's page commands, with the deployment values their bodies need.
CommandTable application_commands(const Settings& settings);

// Carries page calls to their command bodies and answers each exactly once; a body's failure,
// thrown or returned, becomes an error answer.
class Dispatcher {
 public:
  Dispatcher(CommandTable table, std::shared_ptr<const ManagedState> state,
             CommandRuntime& runtime);

  // Main thread. False when the name is not a command: the request is left untouched and the
  // shell rejects it with "Command {name} not found". True otherwise: the request has been
  // taken and is answered before the call returns (a synchronous command) or by its task on
  // the command runtime (an asynchronous one).
  bool dispatch_command(Request& request);

 private:
  CommandTable table_;
  std::shared_ptr<const ManagedState> state_;
  CommandRuntime& runtime_;
};

}  // namespace kelu
