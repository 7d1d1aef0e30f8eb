// The "single-instance" plug-in: the first launch keeps running, later ones hand over and
// end. Main thread only.

#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "shell/app_builder.hpp"
#include "shell/instance/single_instance.hpp"

namespace kelu {

// The single-instance plug-in (no page commands). When the application is built, a launch
// either becomes the running instance of this user or hands its working folder and arguments to
// the running one and ends the application with exit code 0, before any window exists.
//
// The running instance calls `on_handover` for each later launch once the window "main" exists;
// hand-overs that arrive earlier wait for it, in order.
//
// A launch that finds the instance held by a running instance that does not answer writes why
// to standard error and ends the application with silent_holder_exit_code rather than run as a
// second instance. When the channel cannot be had at all (an unusable folder), the reason goes
// to standard error and the launch runs as an instance of its own.
//
// Thread contract: main thread only.
inline constexpr int silent_holder_exit_code = 1;

class SingleInstanceService : public StartingPluginService {
 public:
  using Callback = std::function<void(PluginHost&, const Handover&)>;

  SingleInstanceService(Handover launch, Callback on_handover);

  bool handle(PluginCall&) override { return false; }
  void start(PluginHost& host) override;
  void main_window_created(PluginHost& host) override;

  // Passes the running instance on to the new process `successor` (a restart): answers true when
  // `taken` will run once the successor takes it over (from then on this process holds no
  // instance), false when this process holds none to pass on.
  bool pass_to(std::int64_t successor, std::function<void()> taken);
  // The successor ended before it took the instance over: this process keeps it.
  void keep();

 private:
  void received(Handover handover);

  Handover launch_;
  Callback on_handover_;
  PluginHost* host_ = nullptr;
  std::unique_ptr<InstanceChannel> channel_;
  std::vector<Handover> waiting_;
};

// Runs in the running instance for each later launch, after its deep link (if any) has been
// forwarded: while a tray icon of the application shows, asks the window "main" for the
// keyboard focus, without showing, restoring or un-minimising it; without one (no way back from
// the tray) it shows the window, un-minimised, and focuses it. The arguments and the working
// folder serve nothing else. Main thread; the window "main" exists.
void single_instance_callback(PluginHost& host, const std::vector<std::string>& arguments,
                              const std::string& working_directory);

}  // namespace kelu
