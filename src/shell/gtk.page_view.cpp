// The page of the window "main" over WebKitGTK. Every callback enters through the host's
// guarded(): no exception crosses into the toolkit.

#include "shell/gtk.page_view.hpp"

#include <iostream>
#include <memory>
#include <optional>

#include "shell/bridge_script.hpp"
#include "shell/gtk.page_extension_folder.hpp"
#include "shell/gtk.scheme_response.hpp"
#include "shell/gtk.web_view_drawing.hpp"
#include "shell/gtk.window.hpp"
#include "shell/main_thread_reply.hpp"
#include "shell/navigation.hpp"
#include "shell/preferred_languages.hpp"
#include "version.hpp"

namespace kelu {
namespace {

// Hands the answer of a page call to its reply object, as the text that the bridge script
// reads. The value is made in `context`, the one the call's message came in. Main thread only.
void answer_page_call(JSCContext* context, WebKitScriptMessageReply* reply,
                      const Result<std::string>& result) {
  // Success and failure both travel as an ordinary returned string: bridge_reply takes the whole
  // Result, so a failed command is no script error on WebKit's side.
  const std::string text = bridge_reply(result);
  JSCValue* value = jsc_value_new_string(context, text.c_str());
  webkit_script_message_reply_return_value(reply, value);
  g_object_unref(value);
}

}  // namespace

// Makes no WebKit object. create() must run before load() or evaluate_script(), since both use
// view_ unchecked.
GtkPageView::GtkPageView(PageViewHost& host, const AppContext& context, EventLoop& loop,
                         const LaunchOptions& options)
    : host_(host),
      context_(context),
      loop_(loop),
      automation_(options.automation),
      cpu_painting_(options.cpu_painting) {}

// Builds the web context and the content manager first, because WebKit accepts them, like the
// automation flag, only while the view is constructed. The view then holds its own references, so
// the two made here are dropped. Nothing here sinks the new widget's floating reference; the
// container it is put in does so.
WebKitWebView* GtkPageView::create(const WindowSettings& settings,
                                   const std::vector<std::string>& scripts, bool context_menu) {
  WebKitWebContext* web_context = make_web_context();
  WebKitUserContentManager* manager = make_content_manager(scripts);
  view_ = WEBKIT_WEB_VIEW(
      g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", web_context, "user-content-manager",
                   manager, "is-controlled-by-automation", automation_ ? TRUE : FALSE, nullptr));
  g_object_unref(manager);
  g_object_unref(web_context);

  apply_drawing_mode(view_, cpu_painting_);
  const GdkRGBA background = window_background(settings);
  webkit_web_view_set_background_color(view_, &background);
  // The handlers get `this` as a bare pointer, so this object has to live as long as the view can
  // emit signals. They are connected before the view is returned, so the first load already passes
  // through them.
  g_signal_connect(view_, "decide-policy", G_CALLBACK(decide_policy), this);
  g_signal_connect(view_, "create", G_CALLBACK(refuse_new_view), this);
  g_signal_connect(view_, "load-changed", G_CALLBACK(load_changed), this);
  g_signal_connect(view_, "close", G_CALLBACK(page_closed), this);
  g_signal_connect(view_, "web-process-terminated", G_CALLBACK(web_process_terminated), this);
  g_signal_connect(view_, "script-dialog", G_CALLBACK(script_dialog), this);
  if (!settings.zoom_hotkeys) {
    g_signal_connect(view_, "notify::zoom-level", G_CALLBACK(keep_zoom), nullptr);
  }
  if (!context_menu) {
    g_signal_connect(view_, "context-menu", G_CALLBACK(refuse_context_menu), nullptr);
  }
#ifdef NDEBUG
  constexpr gboolean developer_extras = FALSE;
#else
  constexpr gboolean developer_extras = TRUE;
#endif
  webkit_settings_set_enable_developer_extras(webkit_web_view_get_settings(view_),
                                              developer_extras);
  return view_;
}

// A load started here also raises "decide-policy", where it counts as NavigationKind::load.
void GtkPageView::load(const std::string& url) { webkit_web_view_load_uri(view_, url.c_str()); }

// Hands the script over and returns without waiting. No callback is given, so the script's value
// and its errors are dropped, and true does not mean that it ran. The length goes along because a
// string_view need not end in a null.
bool GtkPageView::evaluate_script(std::string_view script) {
  webkit_web_view_evaluate_javascript(view_, script.data(), static_cast<gssize>(script.size()),
                                      nullptr, nullptr, nullptr, nullptr, nullptr);
  return true;
}

// Sets up all that has to be in place before a web process starts: storage folders, the
// application's scheme, the module folder, languages and automation. The caller owns the returned
// reference.
WebKitWebContext* GtkPageView::make_web_context() {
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
  // Marked as secure, the scheme's resources do not count as mixed content in an https page;
  // marked as CORS-enabled, it can be the target of cross-origin requests.
  webkit_security_manager_register_uri_scheme_as_secure(security, scheme.c_str());
  webkit_security_manager_register_uri_scheme_as_cors_enabled(security, scheme.c_str());

  // Without its module the page runs all the same; only the bytes of answers cannot reach it.
  if (auto folder = write_page_extension(id)) {
    // WebKit looks into this folder when it starts a web process, so setting it after the first
    // load would be too late for that page.
    webkit_web_context_set_web_extensions_directory(web_context, folder->c_str());
  } else {
    std::cerr << folder.error() << '\n';
  }

  // The lookup copies the name to get a null-terminated string, and copies the value out of the
  // environment's own storage. An unset variable gives nullopt, while one that is set but empty
  // gives an empty string.
  const auto languages = preferred_languages([](std::string_view name) {
    const char* value = g_getenv(std::string(name).c_str());
    return value ? std::optional<std::string>(value) : std::nullopt;
  });
  if (!languages.empty()) {
    // The array only borrows the strings of `languages`, which outlives the call, and ends in a
    // null as WebKit expects: two languages make three entries. With no languages the call is
    // skipped and WebKit keeps its default.
    std::vector<const gchar*> list;
    for (const auto& language : languages) list.push_back(language.c_str());
    list.push_back(nullptr);
    webkit_web_context_set_preferred_languages(web_context, list.data());
  }

  if (automation_) {
    webkit_web_context_set_automation_allowed(web_context, TRUE);
    g_signal_connect(web_context, "automation-started", G_CALLBACK(automation_started), this);
  }
  return web_context;
}

// Returns a manager that the caller owns, with the bridge's message handler and the start scripts
// in it.
WebKitUserContentManager* GtkPageView::make_content_manager(
    const std::vector<std::string>& scripts) {
  WebKitUserContentManager* manager = webkit_user_content_manager_new();
  const std::string handler(bridge_handler_name);
  webkit_user_content_manager_register_script_message_handler_with_reply(manager, handler.c_str(),
                                                                         nullptr);
  // The part after "::" is the signal's detail, so messages to a handler of another name would not
  // arrive here.
  g_signal_connect(manager, ("script-message-with-reply-received::" + handler).c_str(),
                   G_CALLBACK(message_received), this);
  // Scripts are injected only into top frames whose address lies under the application's origin,
  // and before the page's own scripts run. The pattern does not bind the message handler, which is
  // why message_received works out the sender's origin itself.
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

// Callbacks.

void GtkPageView::serve_asset(WebKitURISchemeRequest* request, gpointer self) {
  // An address outside the application's origin is answered with a failure rather than left open,
  // so the page's request still ends.
  auto* page = static_cast<GtkPageView*>(self);
  page->host_.guarded([&] {
    const std::string uri = webkit_uri_scheme_request_get_uri(request);
    finish_scheme_request(
        request,
        is_app_url(uri) ? page->context_.assets->serve(webkit_uri_scheme_request_get_path(request))
                        : Result<ServedAsset>(fail("not the application's origin")),
        page->context_.content_security_policy);
  });
}

gboolean GtkPageView::message_received(WebKitUserContentManager*, JSCValue* value,
                                       WebKitScriptMessageReply* reply, gpointer self) {
  auto* page = static_cast<GtkPageView*>(self);
  page->host_.guarded([&] {
    // The reply and the message's context are answered and released on the main thread,
    // whichever thread settles the call or lets go of it last (a command's task on the runtime,
    // say). The answer is made in the message's own context: a second JavaScript runtime in
    // this process, beside the one the web engine keeps for messages, corrupts its heap.
    auto held_reply = main_thread_hold(webkit_script_message_reply_ref(reply),
                                       webkit_script_message_reply_unref, page->loop_);
    // jsc_value_get_context lends its result, so a reference is taken for the hold to release
    // later.
    auto held_context = main_thread_hold(JSC_CONTEXT(g_object_ref(jsc_value_get_context(value))),
                                         g_object_unref, page->loop_);
    // The responder's function keeps copies of both holds, so the reply and its context stay alive
    // until the call is settled or the responder is dropped, long after this handler has returned.
    Responder responder = main_thread_responder(
        page->loop_, [held_context, held_reply](const Result<std::string>& answer) {
          answer_page_call(held_context.get(), held_reply.get(), answer);
        });
    std::string message;
    // A message that is not a string goes on as an empty one, so the host still receives it
    // together with its responder.
    if (jsc_value_is_string(value)) {
      gchar* text = jsc_value_to_string(value);
      message = text;
      g_free(text);
    }
    // The sender is judged by the view's address at this moment. A view without an address yet
    // counts as remote.
    const char* uri = webkit_web_view_get_uri(page->view_);
    const PageSender sender{uri && is_app_url(uri) ? PageOrigin::application : PageOrigin::remote,
                            "main", "main"};
    page->host_.receive(message, sender, std::move(responder));
  });
  // Tells WebKit that the message is handled and its reply may come later.
  return TRUE;
}

gboolean GtkPageView::decide_policy(WebKitWebView*, WebKitPolicyDecision* decision,
                                    WebKitPolicyDecisionType type, gpointer self) {
  // Response decisions are left to WebKit. They must return here, since the cast below holds only
  // for the two navigation types.
  if (type != WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION &&
      type != WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION) {
    return FALSE;
  }
  auto* page = static_cast<GtkPageView*>(self);
  gboolean handled = FALSE;
  page->host_.guarded([&] {
    WebKitNavigationAction* action = webkit_navigation_policy_decision_get_navigation_action(
        WEBKIT_NAVIGATION_POLICY_DECISION(decision));
    const std::string url =
        webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
    // The decision type is tested before the navigation type: a clicked link that asks for a new
    // window is new_window, not link_click. What is neither, such as a reload or a script's change
    // of location, is a load.
    const auto kind = type == WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION
                          ? NavigationKind::new_window
                      : webkit_navigation_action_get_navigation_type(action) ==
                              WEBKIT_NAVIGATION_TYPE_LINK_CLICKED
                          ? NavigationKind::link_click
                          : NavigationKind::load;
    const auto verdict = decide_navigation(url, kind);
    // Leaving `handled` FALSE lets WebKit go on with the navigation. A refusal needs both the
    // ignore call and TRUE, or the default handling would decide as well.
    if (verdict.allow) return;
    webkit_policy_decision_ignore(decision);
    handled = TRUE;
    if (verdict.open_externally) page->host_.open_externally(url);
  });
  return handled;
}

// window.alert and window.confirm: the page's script waits until the dialog is answered.
// Prompts and the leave-page question keep the web view's own dialogs.
gboolean GtkPageView::script_dialog(WebKitWebView*, WebKitScriptDialog* dialog, gpointer self) {
  auto* page = static_cast<GtkPageView*>(self);
  const auto type = webkit_script_dialog_get_dialog_type(dialog);
  if (!page->host_.shows_page_dialogs() ||
      (type != WEBKIT_SCRIPT_DIALOG_ALERT && type != WEBKIT_SCRIPT_DIALOG_CONFIRM)) {
    return FALSE;
  }
  page->host_.guarded([&] {
    // The reference keeps the dialog open after this handler returns, since the answer may come
    // later. The callback gives it back, so it has to run exactly once: without it the page's
    // script would wait on, and a second run would release the dialog twice.
    webkit_script_dialog_ref(dialog);
    page->host_.show_page_dialog(
        {webkit_script_dialog_get_message(dialog), type == WEBKIT_SCRIPT_DIALOG_CONFIRM},
        [dialog, type](bool confirmed) {
          // An alert has no answer to store. For a confirm it must be stored before the close,
          // which lets the page's script continue.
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
void GtkPageView::keep_zoom(WebKitWebView* view, GParamSpec*, gpointer) {
  // Setting the level raises the same notification again, and the comparison ends that loop: at
  // 1.2 the level is set to 1.0, the nested call finds 1.0 and does nothing.
  if (webkit_web_view_get_zoom_level(view) != 1.0) webkit_web_view_set_zoom_level(view, 1.0);
}

gboolean GtkPageView::refuse_context_menu(WebKitWebView*, WebKitContextMenu*, GdkEvent*,
                                          WebKitHitTestResult*, gpointer) {
  // TRUE keeps WebKit from showing its menu.
  return TRUE;
}

// window.open: no second web view; a web address goes to the system's handler.
GtkWidget* GtkPageView::refuse_new_view(WebKitWebView*, WebKitNavigationAction* action,
                                        gpointer self) {
  auto* page = static_cast<GtkPageView*>(self);
  page->host_.guarded([&] {
    const char* url = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
    if (url == nullptr) return;
    // Only open_externally is read here; whatever `allow` says, the null returned below means that
    // no view is made.
    if (decide_navigation(url, NavigationKind::new_window).open_externally) {
      page->host_.open_externally(url);
    }
  });
  return nullptr;
}

void GtkPageView::load_changed(WebKitWebView*, WebKitLoadEvent event, gpointer self) {
  auto* page = static_cast<GtkPageView*>(self);
  // At the commit the new document replaces the old one. The other load events are not passed on.
  if (event == WEBKIT_LOAD_COMMITTED) page->host_.guarded([&] { page->host_.page_committed(); });
}

// Runs when the page's script asks to close the window. WebKit leaves the view as it is, and the
// host decides what follows.
void GtkPageView::page_closed(WebKitWebView*, gpointer self) {
  auto* page = static_cast<GtkPageView*>(self);
  page->host_.guarded([&] { page->host_.page_closed(); });
}

void GtkPageView::web_process_terminated(WebKitWebView*, WebKitWebProcessTerminationReason reason,
                                         gpointer self) {
  auto* page = static_cast<GtkPageView*>(self);
  // Any reason other than the memory limit or a termination through the API is reported as a
  // crash.
  const WebProcessEnd end =
      reason == WEBKIT_WEB_PROCESS_EXCEEDED_MEMORY_LIMIT ? WebProcessEnd::out_of_memory
      : reason == WEBKIT_WEB_PROCESS_TERMINATED_BY_API   ? WebProcessEnd::ended
                                                         : WebProcessEnd::crashed;
  page->host_.guarded([&] { page->host_.web_process_ended(end); });
}

void GtkPageView::automation_started(WebKitWebContext*, WebKitAutomationSession* session,
                                     gpointer self) {
  auto* page = static_cast<GtkPageView*>(self);
  page->host_.guarded([&] {
    // The session tells its client this name and version as those of the browser under control.
    WebKitApplicationInfo* info = webkit_application_info_new();
    webkit_application_info_set_name(info, page->context_.identity.product_name.c_str());
    webkit_application_info_set_version(info, app_version_major, app_version_minor,
                                        app_version_patch);
    webkit_automation_session_set_application_info(session, info);
    webkit_application_info_unref(info);
    g_signal_connect(session, "create-web-view", G_CALLBACK(automation_web_view), self);
  });
}

// The automation session drives the main web view; no other is ever made.
WebKitWebView* GtkPageView::automation_web_view(WebKitAutomationSession*, gpointer self) {
  auto* page = static_cast<GtkPageView*>(self);
  // The host is asked for the window first, and view_ is read only afterwards, so a view that
  // create() makes during that call is the one returned. The session can drive it because create()
  // set its automation flag from the same option.
  page->host_.guarded([&] { page->host_.need_main_window(); });
  return page->view_;
}

}  // namespace kelu
