// The "process" plug-in: ending and restarting the program. Main thread only, but for
// start_successor() (see there).

#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "result.hpp"
#include "shell/app_builder.hpp"

namespace kelu {

// The single instance as a restart passes it on. Main thread only.
struct InstanceSuccession {
  // Passes the instance on to the new process `pid`: true when `taken` will run once that
  // process has taken it over, false when this process holds no instance to pass on.
  std::function<bool(std::int64_t pid, std::function<void()> taken)> pass_to;
  // The successor ended before it took the instance over: this process keeps it.
  std::function<void()> keep;
};

// The "process" plug-in: exit {code} ends the application at once with that code; restart
// starts a new process of the same executable with the launch's arguments, passes the single
// instance on to it and, once the new process has taken it over, ends this one with exit code
// 0. The end goes through the end of the event loop, so the start code still sends queued crash
// reports. Both answer null as the end begins. A successor that cannot be started, or that ends
// before it has taken the instance over, is answered with the cause, and this process carries
// on as the running instance.
//
// Thread contract: main thread only.
class ProcessService : public StartingPluginService {
 public:
  // `executable` is the program's path as read at start-up (an update may have replaced the file
  // since, which the running process's own link would then name as deleted); empty when it
  // could not be read.
  ProcessService(std::filesystem::path executable, std::vector<std::string> arguments,
                 InstanceSuccession instance);

  bool handle(PluginCall& call) override;
  void start(PluginHost& host) override { host_ = &host; }

 private:
  void restart(Responder responder);

  std::filesystem::path executable_;
  std::vector<std::string> arguments_;
  InstanceSuccession instance_;
  PluginHost* host_ = nullptr;
};

// Starts a new process of `executable` with `arguments` (the first one, the executable's name as
// launched, is replaced by that path), in the current working folder, with no descriptor of this
// process but the standard ones, and answers its process id. Should it end while this process
// lives, `ended` runs on the main thread (from GLib's default main context) with how it ended.
// Main thread.
Result<std::int64_t> start_successor(const std::filesystem::path& executable,
                                     const std::vector<std::string>& arguments,
                                     std::function<void(std::string how)> ended);

}  // namespace kelu
