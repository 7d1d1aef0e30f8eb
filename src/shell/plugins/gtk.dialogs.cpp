// The dialog plug-in's dialogs over GTK 3: message dialogs modal over the application's window.

#include <gtk/gtk.h>

#include <memory>
#include <utility>

#include "shell/plugins/dialog_service.hpp"

namespace kelu {
namespace {

using Done = std::function<void(bool)>;

// The application's visible window, if any, to keep the dialog above it.
GtkWindow* visible_main_window() {
  GtkWindow* parent = nullptr;
  GList* toplevels = gtk_window_list_toplevels();
  for (GList* item = toplevels; item != nullptr; item = item->next) {
    GtkWidget* widget = GTK_WIDGET(item->data);
    if (gtk_window_get_window_type(GTK_WINDOW(widget)) == GTK_WINDOW_TOPLEVEL &&
        !GTK_IS_DIALOG(widget) && gtk_widget_get_visible(widget)) {
      parent = GTK_WINDOW(widget);
    }
  }
  g_list_free(toplevels);
  return parent;
}

GtkMessageType message_type(DialogRequest::Kind kind) {
  switch (kind) {
    case DialogRequest::Kind::warning:
      return GTK_MESSAGE_WARNING;
    case DialogRequest::Kind::error:
      return GTK_MESSAGE_ERROR;
    case DialogRequest::Kind::info:
      break;
  }
  return GTK_MESSAGE_INFO;
}

GtkButtonsType buttons_type(DialogRequest::Buttons buttons) {
  switch (buttons) {
    case DialogRequest::Buttons::ok_cancel:
      return GTK_BUTTONS_OK_CANCEL;
    case DialogRequest::Buttons::yes_no:
      return GTK_BUTTONS_YES_NO;
    case DialogRequest::Buttons::ok:
      break;
  }
  return GTK_BUTTONS_OK;
}

// The completion lives as long as the response handler: answered by the first response, or
// with false when the dialog goes away unanswered (its parent closed).
void responded(GtkDialog* dialog, gint response, gpointer data) {
  auto& done = *static_cast<Done*>(data);
  if (done)
    std::exchange(done, nullptr)(response == GTK_RESPONSE_OK || response == GTK_RESPONSE_YES);
  gtk_widget_destroy(GTK_WIDGET(dialog));
}

void handler_gone(gpointer data, GClosure*) {
  std::unique_ptr<Done> done(static_cast<Done*>(data));
  if (*done) (*done)(false);
}

}  // namespace

ShowDialog system_dialogs() {
  return [](const DialogRequest& request, Done done) {
    GtkWidget* dialog = gtk_message_dialog_new(
        visible_main_window(), GtkDialogFlags(GTK_DIALOG_MODAL | GTK_DIALOG_DESTROY_WITH_PARENT),
        message_type(request.kind), buttons_type(request.buttons), "%s", request.message.c_str());
    gtk_window_set_title(GTK_WINDOW(dialog), request.title.c_str());
    g_signal_connect_data(dialog, "response", G_CALLBACK(responded), new Done(std::move(done)),
                          handler_gone, GConnectFlags(0));
    gtk_widget_show(dialog);
  };
}

}  // namespace kelu
