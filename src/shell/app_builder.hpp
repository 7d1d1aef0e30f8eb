// The application's assembly: the builder the process start fills with plug-in services,
// managed records and commands, the plug-in host those services see, and the built app.
// Main thread only, except PluginHost::emit() (any thread).

#pragma once

#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <vector>

#include "app_context.hpp"
#include "lib.hpp"
#include "result.hpp"
#include "shell/plugin.hpp"
#include "shell/window.hpp"

namespace kelu {

// A dialog that the page asks for with window.alert (confirm false) or window.confirm.
struct PageDialog {
  std::string message;
  bool confirm = false;
};

// What the shell offers its plug-in services once the application is built.
//
// Thread contract: main thread only, except emit() (any thread).
class PluginHost {
 public:
  virtual ~PluginHost() = default;

  virtual const AppContext& context() const = 0;
  virtual std::shared_ptr<AppHandle> app_handle() = 0;
  // The window with `label`, or nullptr (before the window "main" is created, for instance).
  virtual NativeWindow* window(std::string_view label) = 0;
  // Raises an event in the page of the window "main".
  virtual Result<void> emit(std::string_view event, const nlohmann::json& payload) = 0;
  // Ends the event loop; the process then exits with `code`.
  virtual void exit(int code) = 0;
  // Where refused navigations and window.open requests for http, https, mailto and tel URLs go.
  virtual void set_external_opener(std::function<void(const std::string& url)> opener) = 0;
  // Who shows the page's window.alert and window.confirm; `done` receives whether the user
  // confirmed, and the page's script waits for it.
  virtual void set_page_dialogs(
      std::function<void(const PageDialog& dialog, std::function<void(bool)> done)> show) = 0;
  // Who tells whether a tray icon of the application shows in a notification area, and what
  // it tells now (false while nobody tells).
  virtual void set_tray_presence(std::function<bool()> shows_icon) = 0;
  virtual bool tray_shows_icon() const = 0;
};

// A plug-in service that joins the application when it is built: start() runs once, in
// registration order, before the window "main" exists. A service that ends the application
// there (PluginHost::exit) keeps the later ones from starting.
class StartingPluginService : public PluginService {
 public:
  virtual void start(PluginHost& host) = 0;
  // The window "main" now exists. Main thread.
  virtual void main_window_created(PluginHost&) {}
};

// Options of one launch, from the command line.
struct LaunchOptions {
  // Lets WebKitWebDriver drive the program ("--automation"). Off by default.
  bool automation = false;
  // The web process paints on the CPU (the machine has no hardware GL): the page view then
  // draws without accelerated compositing.
  bool cpu_painting = false;
  // The launch's arguments, the executable first.
  std::vector<std::string> arguments;
  // Sends a crash report of a failure the program lives through (its page's web process
  // ended), from the main thread; none when unset.
  std::function<void(std::string)> report_crash;
};

// The built application: its event loop and window.
class App {
 public:
  virtual ~App() = default;
  // Runs the event loop until it ends. Answers the exit code of the end, or the failure of a
  // main-thread callback (which ends the loop).
  virtual Result<int> run() = 0;
};

// Assembles the application: plug-in services, managed records and the command table, then
// builds it with the application context. Main thread only.
class AppBuilder {
 public:
  AppBuilder();  // makes the launch's invoke key

  AppBuilder& plugin(std::string identifier, std::shared_ptr<PluginService> service);
  AppBuilder& manage(std::shared_ptr<ManagedState> state);
  AppBuilder& commands(CommandTable table);

  // Builds the window toolkit's application (the built-in plug-ins "window", "event" and "app"
  // come with it) and starts the plug-in services. Fails with "error while running the
  // application: " and the cause.
  Result<std::unique_ptr<App>> build(AppContext context, const LaunchOptions& options) &&;

  const std::string& invoke_key() const { return invoke_key_; }

 private:
  std::string invoke_key_;
  PluginRegistry plugins_;
  std::shared_ptr<ManagedState> state_ = std::make_shared<ManagedState>();
  CommandTable commands_;
};

}  // namespace kelu
