// The page of the window "main" over WebKitGTK: the web context (the application's origin
// served from the asset table, the page's web process module, the preferred languages,
// automation), the content manager (the command bridge and the services' page scripts) and the
// web view with its callbacks and its drawing.
//
// Thread contract: main thread only; a page call may be answered from any thread.

#pragma once

#include <webkit2/webkit2.h>

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "app_context.hpp"
#include "app_handle.hpp"
#include "shell/app_builder.hpp"
#include "shell/command_entry.hpp"
#include "shell/web_process_ends.hpp"

namespace kelu {

// What the page view's callbacks ask of the application that holds it. Main thread only.
class PageViewHost {
 public:
  virtual ~PageViewHost() = default;

  // Runs `body`; a failure inside it ends the event loop instead of crossing into the toolkit.
  virtual void guarded(const std::function<void()>& body) = 0;
  // One message of the command bridge; `responder` takes its answer, from any thread.
  virtual void receive(std::string_view message, const PageSender& sender, Responder responder) = 0;
  // Hands a URL to the system's handler, when the application has one.
  virtual void open_externally(const std::string& url) = 0;
  // Whether someone shows the page's window.alert and window.confirm, and showing one.
  virtual bool shows_page_dialogs() const = 0;
  virtual void show_page_dialog(const PageDialog& dialog, std::function<void(bool)> done) = 0;
  // A navigation of the page was committed (a load or a reload).
  virtual void page_committed() = 0;
  // The page closed its window (window.close()).
  virtual void page_closed() = 0;
  // The page's web process ended; the page is gone until it is loaded again.
  virtual void web_process_ended(WebProcessEnd end) = 0;
  // The window "main" must exist: an automation session drives its web view.
  virtual void need_main_window() = 0;
};

class GtkPageView : public WebView {
 public:
  // The launch's `options` say whether WebKitWebDriver may drive the page and how it draws.
  GtkPageView(PageViewHost& host, const AppContext& context, EventLoop& loop,
              const LaunchOptions& options);

  // Makes the web view in its own web context, with `scripts` run at document start in the top
  // frame of the application's origin, in order. Without `context_menu` the pointer's context
  // menu never opens.
  WebKitWebView* create(const WindowSettings& settings, const std::vector<std::string>& scripts,
                        bool context_menu);
  void load(const std::string& url);

  // The web view, or nullptr before create() and once its window is gone (forget()).
  WebKitWebView* view() const { return view_; }
  void forget() { view_ = nullptr; }

  bool evaluate_script(std::string_view script) override;

 private:
  WebKitWebContext* make_web_context();
  WebKitUserContentManager* make_content_manager(const std::vector<std::string>& scripts);

  static void serve_asset(WebKitURISchemeRequest* request, gpointer self);
  static gboolean message_received(WebKitUserContentManager*, JSCValue* value,
                                   WebKitScriptMessageReply* reply, gpointer self);
  static gboolean decide_policy(WebKitWebView*, WebKitPolicyDecision* decision,
                                WebKitPolicyDecisionType type, gpointer self);
  static gboolean script_dialog(WebKitWebView*, WebKitScriptDialog* dialog, gpointer self);
  static void keep_zoom(WebKitWebView* view, GParamSpec*, gpointer);
  static gboolean refuse_context_menu(WebKitWebView*, WebKitContextMenu*, GdkEvent*,
                                      WebKitHitTestResult*, gpointer);
  static GtkWidget* refuse_new_view(WebKitWebView*, WebKitNavigationAction* action, gpointer self);
  static void load_changed(WebKitWebView*, WebKitLoadEvent event, gpointer self);
  static void page_closed(WebKitWebView*, gpointer self);
  static void web_process_terminated(WebKitWebView*, WebKitWebProcessTerminationReason reason,
                                     gpointer self);
  static void automation_started(WebKitWebContext*, WebKitAutomationSession* session,
                                 gpointer self);
  static WebKitWebView* automation_web_view(WebKitAutomationSession*, gpointer self);

  PageViewHost& host_;
  const AppContext& context_;
  EventLoop& loop_;
  bool automation_;
  bool cpu_painting_;
  WebKitWebView* view_ = nullptr;
};

}  // namespace kelu
