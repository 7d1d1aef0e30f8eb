// The "dialog" plug-in: native message and question dialogs, and the page's alert and
// confirm. Main thread only.

#pragma once

#include <functional>
#include <string>

#include "shell/app_builder.hpp"

namespace kelu {

// One native dialog: a message with an OK button, or a question with two buttons.
struct DialogRequest {
  enum class Kind { info, warning, error };
  enum class Buttons { ok, ok_cancel, yes_no };

  std::string title;
  std::string message;
  Kind kind = Kind::info;
  Buttons buttons = Buttons::ok;
};

// Shows `request` and answers whether the user confirmed it (OK or Yes); closing the dialog
// answers false. Main thread; `done` runs later on the main thread.
using ShowDialog =
    std::function<void(const DialogRequest& request, std::function<void(bool)> done)>;

// The window toolkit's dialogs, modal over the application's window.
ShowDialog system_dialogs();

// The "dialog" plug-in: message {message, title?, kind?} -> null once dismissed; ask (Yes/No)
// and confirm (OK/Cancel) with the same arguments -> whether the user confirmed. `kind` is
// "info" (the default), "warning" or "error"; the title defaults to the product name. The
// page's window.alert and window.confirm show the same message and confirmation dialogs.
//
// Thread contract: main thread only.
class DialogService : public StartingPluginService {
 public:
  explicit DialogService(ShowDialog show = system_dialogs());

  void start(PluginHost& host) override;
  bool handle(PluginCall& call) override;

 private:
  ShowDialog show_;
  std::string default_title_;
};

}  // namespace kelu
