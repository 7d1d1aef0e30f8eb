// The "process" plug-in: ending and restarting the program. Main thread only, but for
// start_successor() (any thread).

#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "result.hpp"
#include "shell/app_builder.hpp"

namespace kelu {

// The "process" plug-in: exit {code} ends the application at once with that code; restart
// gives up the single instance, starts a new process of the same executable with the launch's
// arguments and ends this one with exit code 0. The end goes through the end of the event loop,
// so the start code still sends queued crash reports. Both answer null as the end begins; a
// successor that cannot be started is answered with the cause and nothing ends.
//
// Thread contract: main thread only.
class ProcessService : public StartingPluginService {
 public:
  // `executable` is the program's path as read at start-up (an update may have replaced the file
  // since, which the running process's own link would then name as deleted); empty when it
  // could not be read. `release_instance` runs before the successor starts.
  ProcessService(std::filesystem::path executable, std::vector<std::string> arguments,
                 std::function<void()> release_instance);

  bool handle(PluginCall& call) override;
  void start(PluginHost& host) override { host_ = &host; }

 private:
  std::filesystem::path executable_;
  std::vector<std::string> arguments_;
  std::function<void()> release_instance_;
  PluginHost* host_ = nullptr;
};

// Starts a new process of `executable` with `arguments` (the first one, the executable's name as
// launched, is replaced by that path), in the current working folder, with no descriptor of this
// process but the standard ones. Any thread.
Result<void> start_successor(const std::filesystem::path& executable,
                             const std::vector<std::string>& arguments);

}  // namespace kelu
