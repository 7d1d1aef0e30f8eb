// The application over GTK 3 and WebKitGTK: the event loop, the window "main" with its web
// view, the page's origin served from the asset table, and the command bridge.
//
// Every GTK and WebKit callback enters through guarded(): no exception crosses into the
// toolkit. A failure inside a callback ends the event loop and is answered by App::run().

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include "shell/app_builder.hpp"
#include "shell/app_service.hpp"
#include "shell/bridge_script.hpp"
#include "shell/command_entry.hpp"
#include "shell/default_action_service.hpp"
#include "shell/event_service.hpp"
#include "shell/glib.event_loop.hpp"
#include "shell/gtk.scheme_response.hpp"
#include "shell/navigation.hpp"
#include "shell/preferred_languages.hpp"
#include "shell/window_service.hpp"

namespace kelu {
namespace {

// The event the page's window receives when the user asks to close it, while the page listens.
constexpr std::string_view close_requested_event = "window://close-requested";

class GtkPageView : public WebView {
 public:
  explicit GtkPageView(WebKitWebView* view) : view_(view) {}

  bool evaluate_script(std::string_view script) override {
    webkit_web_view_evaluate_javascript(view_, script.data(), static_cast<gssize>(script.size()),
                                        nullptr, nullptr, nullptr, nullptr, nullptr);
    return true;
  }

 private:
  WebKitWebView* view_;
};

class GtkMainWindow : public NativeWindow {
 public:
  GtkMainWindow(GtkWindow* window, const WindowSettings& settings)
      : window_(window), settings_(settings) {}

  WindowState state() const override {
    GtkWidget* widget = GTK_WIDGET(window_);
    GdkWindow* gdk = gtk_widget_get_window(widget);
    const GdkWindowState flags = gdk ? gdk_window_get_state(gdk) : GdkWindowState{};
    const int scale = gtk_widget_get_scale_factor(widget);
    WindowState s;
    s.label = settings_.label;
    s.title = gtk_window_get_title(window_) ? gtk_window_get_title(window_) : "";
    s.visible = gtk_widget_get_visible(widget);
    s.focused = gtk_window_is_active(window_);
    s.minimized = flags & GDK_WINDOW_STATE_ICONIFIED;
    s.maximized = flags & GDK_WINDOW_STATE_MAXIMIZED;
    s.fullscreen = flags & GDK_WINDOW_STATE_FULLSCREEN;
    s.resizable = gtk_window_get_resizable(window_);
    s.maximizable = settings_.maximizable && s.resizable;
    s.minimizable = settings_.minimizable;
    s.closable = gtk_window_get_deletable(window_);
    s.decorated = gtk_window_get_decorated(window_);
    s.enabled = gtk_widget_is_sensitive(widget);
    s.dark = settings_.theme == WindowTheme::dark;
    s.scale_factor = scale;
    int x = 0, y = 0, width = 0, height = 0;
    gtk_window_get_position(window_, &x, &y);
    gtk_window_get_size(window_, &width, &height);
    s.inner_size = {width * scale, height * scale};
    s.outer_size = s.inner_size;
    s.inner_position = s.outer_position = {x * scale, y * scale};
    if (gdk != nullptr) {
      GdkRectangle frame{};
      gdk_window_get_frame_extents(gdk, &frame);
      s.outer_position = {frame.x * scale, frame.y * scale};
      s.outer_size = {frame.width * scale, frame.height * scale};
      gdk_window_get_origin(gdk, &x, &y);
      s.inner_position = {x * scale, y * scale};
    }
    return s;
  }

  void show() override { gtk_widget_show(GTK_WIDGET(window_)); }
  void hide() override { gtk_widget_hide(GTK_WIDGET(window_)); }

  // Asks for the keyboard focus without showing, restoring or un-minimising the window.
  void focus() override {
    GdkWindow* gdk = gtk_widget_get_window(GTK_WIDGET(window_));
    if (gdk == nullptr || !gtk_widget_get_visible(GTK_WIDGET(window_)) ||
        (gdk_window_get_state(gdk) & GDK_WINDOW_STATE_ICONIFIED)) {
      return;
    }
    gdk_window_focus(gdk, GDK_CURRENT_TIME);
  }

  void close() override { gtk_widget_destroy(GTK_WIDGET(window_)); }

  void toggle_maximize() override {
    if (state().maximized) {
      gtk_window_unmaximize(window_);
    } else if (state().maximizable) {
      gtk_window_maximize(window_);
    }
  }

  std::vector<MonitorInfo> monitors() const override {
    GdkDisplay* display = gtk_widget_get_display(GTK_WIDGET(window_));
    std::vector<MonitorInfo> list;
    for (int i = 0; i < gdk_display_get_n_monitors(display); ++i) {
      list.push_back(info(gdk_display_get_monitor(display, i)));
    }
    return list;
  }

  std::optional<MonitorInfo> current_monitor() const override {
    GdkWindow* gdk = gtk_widget_get_window(GTK_WIDGET(window_));
    if (gdk == nullptr) return primary_monitor();
    return optional_info(gdk_display_get_monitor_at_window(gdk_window_get_display(gdk), gdk));
  }

  std::optional<MonitorInfo> primary_monitor() const override {
    GdkDisplay* display = gtk_widget_get_display(GTK_WIDGET(window_));
    GdkMonitor* primary = gdk_display_get_primary_monitor(display);
    if (primary == nullptr && gdk_display_get_n_monitors(display) > 0) {
      primary = gdk_display_get_monitor(display, 0);
    }
    return optional_info(primary);
  }

  std::optional<MonitorInfo> monitor_at(PhysicalPosition point) const override {
    const int scale = gtk_widget_get_scale_factor(GTK_WIDGET(window_));
    return optional_info(gdk_display_get_monitor_at_point(
        gtk_widget_get_display(GTK_WIDGET(window_)), point.x / scale, point.y / scale));
  }

  PhysicalPosition cursor_position() const override {
    GdkDisplay* display = gtk_widget_get_display(GTK_WIDGET(window_));
    GdkDevice* pointer = gdk_seat_get_pointer(gdk_display_get_default_seat(display));
    int x = 0, y = 0;
    if (pointer != nullptr) gdk_device_get_position(pointer, nullptr, &x, &y);
    const int scale = gtk_widget_get_scale_factor(GTK_WIDGET(window_));
    return {x * scale, y * scale};
  }

 private:
  static MonitorInfo info(GdkMonitor* monitor) {
    GdkRectangle area{};
    gdk_monitor_get_geometry(monitor, &area);
    const int scale = gdk_monitor_get_scale_factor(monitor);
    const char* model = gdk_monitor_get_model(monitor);
    return {model ? model : "",
            {area.x * scale, area.y * scale},
            {area.width * scale, area.height * scale},
            static_cast<double>(scale)};
  }

  static std::optional<MonitorInfo> optional_info(GdkMonitor* monitor) {
    if (monitor == nullptr) return std::nullopt;
    return info(monitor);
  }

  GtkWindow* window_;
  WindowSettings settings_;
};

// One page call waiting for its answer. The reply objects are WebKit's and are released on the
// main thread only (at the very end of the process a reply may be left to the system).
struct PendingReply {
  WebKitScriptMessageReply* reply;
  JSCContext* context;
  EventLoop& loop;

  PendingReply(WebKitScriptMessageReply* r, JSCContext* c, EventLoop& l)
      : reply(webkit_script_message_reply_ref(r)), context(JSC_CONTEXT(g_object_ref(c))), loop(l) {}
  PendingReply(const PendingReply&) = delete;
  PendingReply& operator=(const PendingReply&) = delete;
  ~PendingReply() {
    if (!loop.is_main_thread()) return;
    webkit_script_message_reply_unref(reply);
    g_object_unref(context);
  }

  void answer(const Result<std::string>& result) const {
    const std::string text = bridge_reply(result);
    JSCValue* value = jsc_value_new_string(context, text.c_str());
    webkit_script_message_reply_return_value(reply, value);
    g_object_unref(value);
  }
};

class GtkApp : public App,
               public AppHandle,
               public PluginHost,
               public std::enable_shared_from_this<GtkApp> {
 public:
  GtkApp(AppContext context, const LaunchOptions& options, std::string invoke_key,
         PluginRegistry plugins, std::shared_ptr<ManagedState> state, CommandTable commands)
      : context_(std::move(context)),
        options_(options),
        invoke_key_(std::move(invoke_key)),
        loop_([this](std::function<void()>& task) { guarded([&] { task(); }); }),
        plugins_(std::move(plugins)),
        dispatcher_(std::move(commands), std::move(state), runtime_),
        entry_(invoke_key_, context_.access_list, plugins_, dispatcher_) {
    events_ = std::make_shared<EventService>();
    plugins_.add("window", std::make_shared<WindowService>([this](std::string_view label) {
                   return label == "main" ? main_window_.get() : nullptr;
                 }));
    plugins_.add("event", events_);
    plugins_.add("app", std::make_shared<AppService>(context_.identity));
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
    return label == "main" && page_view_ ? page_view_.get() : nullptr;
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

 private:
  template <typename F>
  void for_each_starting(F&& visit) {
    for (const auto& [id, service] : plugins_.services()) {
      if (auto* starting = dynamic_cast<StartingPluginService*>(service.get())) visit(*starting);
    }
  }

  template <typename F>
  void guarded(F&& body) {
    try {
      body();
    } catch (const std::exception& e) {
      panic(e.what());
    } catch (...) {
      panic("unknown error");
    }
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

  WebKitWebContext* make_web_context() {
    const std::string& id = context_.identity.identifier;
    gchar* data_dir = g_build_filename(g_get_user_data_dir(), id.c_str(), nullptr);
    gchar* cache_dir = g_build_filename(g_get_user_cache_dir(), id.c_str(), nullptr);
    WebKitWebsiteDataManager* data = webkit_website_data_manager_new(
        "base-data-directory", data_dir, "base-cache-directory", cache_dir, nullptr);
    g_free(data_dir);
    g_free(cache_dir);
    WebKitWebContext* web_context = webkit_web_context_new_with_website_data_manager(data);
    g_object_unref(data);

    const std::string scheme(app_scheme);
    webkit_web_context_register_uri_scheme(web_context, scheme.c_str(), serve_asset, this, nullptr);
    WebKitSecurityManager* security = webkit_web_context_get_security_manager(web_context);
    webkit_security_manager_register_uri_scheme_as_secure(security, scheme.c_str());
    webkit_security_manager_register_uri_scheme_as_cors_enabled(security, scheme.c_str());

    const auto languages = preferred_languages([](std::string_view name) {
      const char* value = g_getenv(std::string(name).c_str());
      return value ? std::optional<std::string>(value) : std::nullopt;
    });
    if (!languages.empty()) {
      std::vector<const gchar*> list;
      for (const auto& language : languages) list.push_back(language.c_str());
      list.push_back(nullptr);
      webkit_web_context_set_preferred_languages(web_context, list.data());
    }

    if (options_.automation) {
      webkit_web_context_set_automation_allowed(web_context, TRUE);
      g_signal_connect(web_context, "automation-started", G_CALLBACK(automation_started), this);
    }
    return web_context;
  }

  WebKitUserContentManager* make_content_manager() {
    WebKitUserContentManager* manager = webkit_user_content_manager_new();
    const std::string handler(bridge_handler_name);
    webkit_user_content_manager_register_script_message_handler_with_reply(manager, handler.c_str(),
                                                                           nullptr);
    g_signal_connect(manager, ("script-message-with-reply-received::" + handler).c_str(),
                     G_CALLBACK(message_received), this);
    std::vector<std::string> scripts = {bridge_script(invoke_key_)};
    for (const auto& [id, service] : plugins_.services()) {
      for (auto& script : service->page_scripts()) scripts.push_back(std::move(script));
    }
    const std::string pattern = std::string(app_origin) + "/*";
    const gchar* allow[] = {pattern.c_str(), nullptr};
    for (const auto& source : scripts) {
      WebKitUserScript* script =
          webkit_user_script_new(source.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                 WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, allow, nullptr);
      webkit_user_content_manager_add_script(manager, script);
      webkit_user_script_unref(script);
    }
    return manager;
  }

  void create_main_window() {
    if (window_created_) return;
    window_created_ = true;
    const WindowSettings& settings = main_window_settings(context_);

    GtkSettings* toolkit = gtk_settings_get_default();
    if (toolkit != nullptr && settings.theme == WindowTheme::dark) {
      g_object_set(toolkit, "gtk-application-prefer-dark-theme", TRUE, nullptr);
    }

    WebKitWebContext* web_context = make_web_context();
    WebKitUserContentManager* manager = make_content_manager();
    web_view_ = WEBKIT_WEB_VIEW(g_object_new(
        WEBKIT_TYPE_WEB_VIEW, "web-context", web_context, "user-content-manager", manager,
        "is-controlled-by-automation", options_.automation ? TRUE : FALSE, nullptr));
    g_object_unref(manager);
    g_object_unref(web_context);

    const GdkRGBA background{settings.background.red / 255.0, settings.background.green / 255.0,
                             settings.background.blue / 255.0, settings.background.alpha / 255.0};
    webkit_web_view_set_background_color(web_view_, &background);
    g_signal_connect(web_view_, "decide-policy", G_CALLBACK(decide_policy), this);
    g_signal_connect(web_view_, "create", G_CALLBACK(refuse_new_view), this);
    g_signal_connect(web_view_, "load-changed", G_CALLBACK(load_changed), this);
    g_signal_connect(web_view_, "close", G_CALLBACK(page_closed), this);
    g_signal_connect(web_view_, "script-dialog", G_CALLBACK(script_dialog), this);
    if (!settings.zoom_hotkeys) {
      g_signal_connect(web_view_, "notify::zoom-level", G_CALLBACK(keep_zoom), nullptr);
    }
    const auto* actions =
        dynamic_cast<const DefaultActionService*>(plugins_.find("prevent-default"));
    if (actions != nullptr && actions->suppresses(DefaultAction::context_menu)) {
      g_signal_connect(web_view_, "context-menu", G_CALLBACK(refuse_context_menu), nullptr);
    }
#ifdef NDEBUG
    constexpr gboolean developer_extras = FALSE;
#else
    constexpr gboolean developer_extras = TRUE;
#endif
    webkit_settings_set_enable_developer_extras(webkit_web_view_get_settings(web_view_),
                                                developer_extras);

    GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_title(GTK_WINDOW(window), settings.title.c_str());
    gtk_window_set_resizable(GTK_WINDOW(window), settings.resizable);
    gtk_window_set_deletable(GTK_WINDOW(window), settings.closable);
    gtk_window_set_decorated(GTK_WINDOW(window), settings.decorations);
    gtk_window_set_default_size(GTK_WINDOW(window), settings.width, settings.height);
    gtk_widget_set_size_request(GTK_WIDGET(web_view_), settings.width, settings.height);
    set_background(window, background);
    set_icon(GTK_WINDOW(window));
    gtk_container_add(GTK_CONTAINER(window), GTK_WIDGET(web_view_));
    gtk_widget_show(GTK_WIDGET(web_view_));
    g_signal_connect(window, "delete-event", G_CALLBACK(close_requested), this);
    g_signal_connect(window, "destroy", G_CALLBACK(window_destroyed), this);

    main_window_ = std::make_unique<GtkMainWindow>(GTK_WINDOW(window), settings);
    page_view_ = std::make_unique<GtkPageView>(web_view_);
    if (settings.visible) gtk_widget_show(window);
    webkit_web_view_load_uri(web_view_, (std::string(app_origin) + settings.page).c_str());
    for_each_starting(
        [this](StartingPluginService& service) { service.main_window_created(*this); });
  }

  static void set_background(GtkWidget* window, const GdkRGBA& colour) {
    gchar* css_colour = gdk_rgba_to_string(&colour);
    const std::string css = std::string("window { background-color: ") + css_colour + "; }";
    g_free(css_colour);
    GtkCssProvider* provider = gtk_css_provider_new();
    gtk_css_provider_load_from_data(provider, css.c_str(), -1, nullptr);
    gtk_style_context_add_provider(gtk_widget_get_style_context(window),
                                   GTK_STYLE_PROVIDER(provider),
                                   GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
    g_object_unref(provider);
  }

  static void set_icon(GtkWindow* window) {
    const auto& pixels = default_window_icon();
    GdkPixbuf* icon =
        gdk_pixbuf_new_from_data(pixels.data(), GDK_COLORSPACE_RGB, TRUE, 8, default_icon_size,
                                 default_icon_size, 4 * default_icon_size, nullptr, nullptr);
    gtk_window_set_icon(window, icon);
    g_object_unref(icon);
  }

  // Callbacks.

  static void serve_asset(WebKitURISchemeRequest* request, gpointer self) {
    auto* app = static_cast<GtkApp*>(self);
    app->guarded([&] {
      const std::string uri = webkit_uri_scheme_request_get_uri(request);
      finish_scheme_request(
          request, is_app_url(uri)
                       ? app->context_.assets->serve(webkit_uri_scheme_request_get_path(request))
                       : Result<ServedAsset>(fail("not the application's origin")));
    });
  }

  static gboolean message_received(WebKitUserContentManager*, JSCValue* value,
                                   WebKitScriptMessageReply* reply, gpointer self) {
    auto* app = static_cast<GtkApp*>(self);
    app->guarded([&] {
      auto pending =
          (std::make_shared<PendingReply>(reply, jsc_value_get_context(value), app->loop_));
      Responder responder([pending](Result<std::string> answer) {
        if (pending->loop.is_main_thread()) return pending->answer(answer);
        pending->loop.post([pending, answer = std::move(answer)] { pending->answer(answer); });
      });
      std::string message;
      if (jsc_value_is_string(value)) {
        gchar* text = jsc_value_to_string(value);
        message = text;
        g_free(text);
      }
      const char* page = webkit_web_view_get_uri(app->web_view_);
      const PageSender sender{
          page && is_app_url(page) ? PageOrigin::application : PageOrigin::remote, "main", "main"};
      app->entry_.receive(message, sender, app->shared_from_this(), std::move(responder));
    });
    return TRUE;
  }

  static gboolean decide_policy(WebKitWebView*, WebKitPolicyDecision* decision,
                                WebKitPolicyDecisionType type, gpointer self) {
    if (type != WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION &&
        type != WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION) {
      return FALSE;
    }
    auto* app = static_cast<GtkApp*>(self);
    gboolean handled = FALSE;
    app->guarded([&] {
      WebKitNavigationAction* action = webkit_navigation_policy_decision_get_navigation_action(
          WEBKIT_NAVIGATION_POLICY_DECISION(decision));
      const std::string url =
          webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
      const auto kind = type == WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION
                            ? NavigationKind::new_window
                        : webkit_navigation_action_get_navigation_type(action) ==
                                WEBKIT_NAVIGATION_TYPE_LINK_CLICKED
                            ? NavigationKind::link_click
                            : NavigationKind::load;
      const auto verdict = decide_navigation(url, kind);
      if (verdict.allow) return;
      webkit_policy_decision_ignore(decision);
      handled = TRUE;
      if (verdict.open_externally && app->external_opener_) app->external_opener_(url);
    });
    return handled;
  }

  // window.alert and window.confirm: the page's script waits until the dialog is answered.
  // Prompts and the leave-page question keep the web view's own dialogs.
  static gboolean script_dialog(WebKitWebView*, WebKitScriptDialog* dialog, gpointer self) {
    auto* app = static_cast<GtkApp*>(self);
    const auto type = webkit_script_dialog_get_dialog_type(dialog);
    if (!app->page_dialogs_ ||
        (type != WEBKIT_SCRIPT_DIALOG_ALERT && type != WEBKIT_SCRIPT_DIALOG_CONFIRM)) {
      return FALSE;
    }
    app->guarded([&] {
      webkit_script_dialog_ref(dialog);
      app->page_dialogs_(
          {webkit_script_dialog_get_message(dialog), type == WEBKIT_SCRIPT_DIALOG_CONFIRM},
          [dialog, type](bool confirmed) {
            if (type == WEBKIT_SCRIPT_DIALOG_CONFIRM) {
              webkit_script_dialog_confirm_set_confirmed(dialog, confirmed);
            }
            webkit_script_dialog_close(dialog);
            webkit_script_dialog_unref(dialog);
          });
    });
    return TRUE;
  }

  // With zooming off, the page keeps its scale whatever asks for another.
  static void keep_zoom(WebKitWebView* view, GParamSpec*, gpointer) {
    if (webkit_web_view_get_zoom_level(view) != 1.0) webkit_web_view_set_zoom_level(view, 1.0);
  }

  static gboolean refuse_context_menu(WebKitWebView*, WebKitContextMenu*, GdkEvent*,
                                      WebKitHitTestResult*, gpointer) {
    return TRUE;
  }

  // window.open: no second web view; a web address goes to the system's handler.
  static GtkWidget* refuse_new_view(WebKitWebView*, WebKitNavigationAction* action, gpointer self) {
    auto* app = static_cast<GtkApp*>(self);
    app->guarded([&] {
      const char* url = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
      if (url == nullptr || !app->external_opener_) return;
      if (decide_navigation(url, NavigationKind::new_window).open_externally) {
        app->external_opener_(url);
      }
    });
    return nullptr;
  }

  static void load_changed(WebKitWebView*, WebKitLoadEvent event, gpointer self) {
    auto* app = static_cast<GtkApp*>(self);
    if (event == WEBKIT_LOAD_COMMITTED) app->guarded([&] { app->events_->page_reloaded(); });
  }

  static void page_closed(WebKitWebView*, gpointer self) {
    auto* app = static_cast<GtkApp*>(self);
    app->guarded([&] {
      if (app->main_window_) app->main_window_->close();
    });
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
    app->page_view_.reset();
    app->main_window_.reset();
    app->web_view_ = nullptr;
    app->quit();
  }

  static void automation_started(WebKitWebContext*, WebKitAutomationSession* session,
                                 gpointer self) {
    auto* app = static_cast<GtkApp*>(self);
    app->guarded([&] {
      WebKitApplicationInfo* info = webkit_application_info_new();
      webkit_application_info_set_name(info, app->context_.identity.product_name.c_str());
      webkit_application_info_set_version(info, 0, 2, 1);
      webkit_automation_session_set_application_info(session, info);
      webkit_application_info_unref(info);
      g_signal_connect(session, "create-web-view", G_CALLBACK(automation_web_view), self);
    });
  }

  // The automation session drives the main web view; no other is ever made.
  static WebKitWebView* automation_web_view(WebKitAutomationSession*, gpointer self) {
    auto* app = static_cast<GtkApp*>(self);
    app->guarded([&] { app->create_main_window(); });
    return app->web_view_;
  }

  AppContext context_;
  LaunchOptions options_;
  std::string invoke_key_;
  GlibEventLoop loop_;      // before the runtime: its workers may post until they are joined
  PluginRegistry plugins_;  // after the loop, for the same reason: services' threads post too
  CommandRuntime runtime_;
  Dispatcher dispatcher_;
  CommandEntry entry_;
  std::shared_ptr<EventService> events_;
  std::unique_ptr<GtkMainWindow> main_window_;
  std::unique_ptr<GtkPageView> page_view_;
  WebKitWebView* web_view_ = nullptr;
  bool window_created_ = false;
  std::function<void(const std::string&)> external_opener_;
  std::function<void(const PageDialog&, std::function<void(bool)>)> page_dialogs_;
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
