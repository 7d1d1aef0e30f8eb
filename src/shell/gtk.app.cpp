// The application over GTK 3 and WebKitGTK: the event loop, the plug-in host and the command
// bridge's entry, holding the window "main" (gtk.window), its page (gtk.page_view) and the
// hand-over of answers' bytes to that page (gtk.page_bytes).
//
// Every GTK and WebKit callback enters through guarded(): no exception crosses into the
// toolkit. A failure inside a callback ends the event loop and is answered by App::run().

#include <gtk/gtk.h>

#include <iostream>

#include "shell/app_builder.hpp"
#include "shell/app_service.hpp"
#include "shell/bridge_script.hpp"
#include "shell/bytes_service.hpp"
#include "shell/command_entry.hpp"
#include "shell/default_action_service.hpp"
#include "shell/event_service.hpp"
#include "shell/glib.event_loop.hpp"
#include "shell/gtk.page_bytes.hpp"
#include "shell/gtk.page_view.hpp"
#include "shell/gtk.window.hpp"
#include "shell/navigation.hpp"
#include "shell/window_service.hpp"

namespace kelu {
namespace {

// The event the page's window receives when the user asks to close it, while the page listens.
constexpr std::string_view close_requested_event = "window://close-requested";

class GtkApp : public App,
               public AppHandle,
               public PluginHost,
               public PageViewHost,
               public std::enable_shared_from_this<GtkApp> {
 public:
  GtkApp(AppContext context, const LaunchOptions& options, std::string invoke_key,
         PluginRegistry plugins, std::shared_ptr<ManagedState> state, CommandTable commands)
      : context_(std::move(context)),
        invoke_key_(std::move(invoke_key)),
        loop_([this](std::function<void()>& task) { guarded([&] { task(); }); }),
        plugins_(std::move(plugins)),
        dispatcher_(std::move(commands), state, runtime_),
        pages_(page_generations(*state)),
        entry_(invoke_key_, context_.access_list, plugins_, dispatcher_, *pages_),
        page_(*this, context_, loop_, options),
        page_bytes_(*this, loop_, page_),
        report_crash_(options.report_crash) {
    events_ = std::make_shared<EventService>();
    plugins_.add("window", std::make_shared<WindowService>(
                               [this](std::string_view label) {
                                 return label == "main" ? main_window_.get() : nullptr;
                               },
                               [this] { return tray_shows_icon(); }));
    plugins_.add("event", events_);
    plugins_.add("app", std::make_shared<AppService>(context_.identity));
    plugins_.add("bytes", std::make_shared<BytesService>(state->get<StreamOffers>(), page_bytes_));
  }

  void start_plugins() {
    for_each_starting([this](StartingPluginService& service) {
      if (!quit_requested_) service.start(*this);
    });
  }

  // App
  Result<int> run() override {
    if (quit_requested_) return ended();
    running_ = true;
    g_idle_add(
        +[](gpointer self) -> gboolean {
          auto* app = static_cast<GtkApp*>(self);
          app->guarded([&] { app->create_main_window(); });
          return G_SOURCE_REMOVE;
        },
        this);
    gtk_main();
    running_ = false;
    return ended();
  }

  // AppHandle
  EventLoop& event_loop() override { return loop_; }
  WebView* window_web_view(std::string_view label) override {
    return label == "main" && page_.view() ? &page_ : nullptr;
  }

  // PluginHost
  const AppContext& context() const override { return context_; }
  std::shared_ptr<AppHandle> app_handle() override { return shared_from_this(); }
  NativeWindow* window(std::string_view label) override {
    return label == "main" ? main_window_.get() : nullptr;
  }
  Result<void> emit(std::string_view event, const nlohmann::json& payload) override {
    return EventService::emit(*this, event, payload);
  }
  void exit(int code) override {
    exit_code_ = code;
    quit();
  }
  void set_external_opener(std::function<void(const std::string&)> opener) override {
    external_opener_ = std::move(opener);
  }
  void set_page_dialogs(
      std::function<void(const PageDialog&, std::function<void(bool)>)> show) override {
    page_dialogs_ = std::move(show);
  }
  void set_tray_presence(std::function<bool()> shows_icon) override {
    tray_presence_ = std::move(shows_icon);
  }
  bool tray_shows_icon() const override { return tray_presence_ && tray_presence_(); }

  // PageViewHost
  void guarded(const std::function<void()>& body) override {
    try {
      body();
    } catch (const std::exception& e) {
      panic(e.what());
    } catch (...) {
      panic("unknown error");
    }
  }
  void receive(std::string_view message, const PageSender& sender, Responder responder) override {
    entry_.receive(message, sender, shared_from_this(), std::move(responder));
  }
  void open_externally(const std::string& url) override {
    if (external_opener_) external_opener_(url);
  }
  bool shows_page_dialogs() const override { return static_cast<bool>(page_dialogs_); }
  void show_page_dialog(const PageDialog& dialog, std::function<void(bool)> done) override {
    page_dialogs_(dialog, std::move(done));
  }
  void page_committed() override { page_gone(); }
  void page_closed() override {
    if (main_window_) main_window_->close();
  }
  void need_main_window() override { create_main_window(); }

  // The dead page goes (its listeners and the work it started); the page is loaded anew and
  // prepares again, unless it has ended too often of late.
  void web_process_ended(WebProcessEnd end) override {
    page_gone();
    const bool reload = web_process_ends_.reload_after(WebProcessEnds::Clock::now());
    const std::string report = web_process_end_report(end, reload);
    std::cerr << report << '\n';
    if (report_crash_) report_crash_(report);
    if (reload) return page_.load(start_page());
    if (!page_dialogs_) return;
    page_dialogs_({web_process_give_up_question(end, context_.identity.product_name), true},
                  [this](bool quit) {
                    if (quit) exit(0);
                  });
  }

 private:
  template <typename F>
  void for_each_starting(F&& visit) {
    for (const auto& [id, service] : plugins_.services()) {
      if (auto* starting = dynamic_cast<StartingPluginService*>(service.get())) visit(*starting);
    }
  }

  // The page shown so far has gone (replaced by a new load, or with its web process): its
  // listeners go with it (a close request is no longer its to answer), and the work it started
  // is let go, as its answers have nowhere to go.
  void page_gone() {
    events_->page_reloaded();
    pages_->begin_next();
  }

  // The page generations the commands' records follow, or generations of the shell's own.
  static std::shared_ptr<PageGenerations> page_generations(const ManagedState& state) {
    auto pages = state.get<PageGenerations>();
    return pages ? pages : std::make_shared<PageGenerations>();
  }

  void panic(const std::string& what) {
    if (!failure_) failure_ = "panic in a main-thread callback: " + what;
    quit();
  }

  // Ends the event loop, or keeps it from starting when it does not run yet.
  void quit() {
    if (running_) {
      gtk_main_quit();
    } else {
      quit_requested_ = true;
    }
  }

  Result<int> ended() {
    loop_.end();
    if (failure_) return fail(*failure_);
    return exit_code_;
  }

  // The command bridge, then the services' scripts in registration order.
  std::vector<std::string> page_scripts() const {
    std::vector<std::string> scripts = {bridge_script(invoke_key_)};
    for (const auto& [id, service] : plugins_.services()) {
      for (auto& script : service->page_scripts()) scripts.push_back(std::move(script));
    }
    return scripts;
  }

  // Whether the page's context menu may open ("prevent-default" can suppress it).
  bool context_menu() const {
    const auto* actions =
        dynamic_cast<const DefaultActionService*>(plugins_.find("prevent-default"));
    return actions == nullptr || !actions->suppresses(DefaultAction::context_menu);
  }

  void create_main_window() {
    if (window_created_) return;
    window_created_ = true;
    const WindowSettings& settings = main_window_settings(context_);
    WebKitWebView* view = page_.create(settings, page_scripts(), context_menu());

    main_window_ = std::make_unique<GtkMainWindow>(settings, GTK_WIDGET(view));
    g_signal_connect(main_window_->widget(), "delete-event", G_CALLBACK(close_requested), this);
    g_signal_connect(main_window_->widget(), "destroy", G_CALLBACK(window_destroyed), this);
    if (settings.visible) {
      apply_window_theme(settings);
      main_window_->show();
    }
    page_.load(start_page());
    // A window that the page shows later takes its theme while its page starts in the web
    // process: reading the theme costs the main thread tens of milliseconds.
    if (!settings.visible) apply_window_theme(settings);
    for_each_starting(
        [this](StartingPluginService& service) { service.main_window_created(*this); });
  }

  std::string start_page() const {
    return std::string(app_origin) + main_window_settings(context_).page;
  }

  // The close button: the page decides while it listens for the close request.
  static gboolean close_requested(GtkWidget*, GdkEvent*, gpointer self) {
    auto* app = static_cast<GtkApp*>(self);
    gboolean keep_open = FALSE;
    app->guarded([&] {
      if (!app->events_->is_listening(close_requested_event)) return;
      keep_open = TRUE;
      (void)app->emit(close_requested_event, nullptr);
    });
    return keep_open;
  }

  static void window_destroyed(GtkWidget*, gpointer self) {
    auto* app = static_cast<GtkApp*>(self);
    app->page_.forget();
    app->main_window_.reset();
    app->quit();
  }

  AppContext context_;
  std::string invoke_key_;
  GlibEventLoop loop_;      // before the runtime: its workers may post until they are joined
  PluginRegistry plugins_;  // after the loop, for the same reason: services' threads post too
  CommandRuntime runtime_;
  Dispatcher dispatcher_;
  std::shared_ptr<PageGenerations> pages_;
  CommandEntry entry_;
  GtkPageView page_;
  GtkPageBytes page_bytes_;
  std::shared_ptr<EventService> events_;
  std::function<void(std::string)> report_crash_;
  WebProcessEnds web_process_ends_;
  std::unique_ptr<GtkMainWindow> main_window_;
  bool window_created_ = false;
  std::function<void(const std::string&)> external_opener_;
  std::function<void(const PageDialog&, std::function<void(bool)>)> page_dialogs_;
  std::function<bool()> tray_presence_;
  std::optional<std::string> failure_;
  int exit_code_ = 0;
  bool running_ = false;
  bool quit_requested_ = false;
};

class GtkAppHolder : public App {
 public:
  explicit GtkAppHolder(std::shared_ptr<GtkApp> app) : app_(std::move(app)) {}
  Result<int> run() override { return app_->run(); }

 private:
  std::shared_ptr<GtkApp> app_;
};

}  // namespace

Result<std::unique_ptr<App>> AppBuilder::build(AppContext context,
                                               const LaunchOptions& options) && {
  if (!gtk_init_check(nullptr, nullptr)) {
    return fail("error while running the application: cannot open the display");
  }
  auto app = std::make_shared<GtkApp>(std::move(context), options, std::move(invoke_key_),
                                      std::move(plugins_), std::move(state_), std::move(commands_));
  app->start_plugins();
  return std::unique_ptr<App>(std::make_unique<GtkAppHolder>(std::move(app)));
}

}  // namespace kelu
