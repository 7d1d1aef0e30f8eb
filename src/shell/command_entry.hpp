// The shell's command entry, which every message of the command bridge passes.
// receive() on the main thread only; answers may come from any thread.

#pragma once

#include <memory>
#include <string>

#include "access_list.hpp"
#include "command_request.hpp"
#include "lib.hpp"
#include "page_generations.hpp"
#include "shell/plugin.hpp"

namespace kelu {

// Who sent a page call, as the web view tells it.
struct PageSender {
  PageOrigin origin = PageOrigin::remote;  // the sending page's origin
  std::string window_label;
  std::string webview_label;
};

// The shell's command entry: every message of the command bridge passes here.
//
// 1. The message must be a call of the bridge ({key, cmd, args | bytes}) carrying the invoke key
//    and come from a page of the application's origin; anything else is refused before dispatch.
// 2. Plug-in commands ("plugin:...") pass the access list, then go to their service.
// 3. Every other command goes to the dispatcher; a name it does not know is answered
//    "Command {name} not found". The request carries the page generation it came from (the
//    current one of `pages`), so that the work it starts can be let go with its page.
//
// Thread contract: receive() on the main thread only. Answers may come from any thread.
class CommandEntry {
 public:
  CommandEntry(std::string invoke_key, const AccessList& access_list, const PluginRegistry& plugins,
               Dispatcher& dispatcher, const PageGenerations& pages);

  void receive(std::string_view message, const PageSender& sender, std::shared_ptr<AppHandle> app,
               Responder responder);

 private:
  std::string invoke_key_;
  const AccessList& access_list_;
  const PluginRegistry& plugins_;
  Dispatcher& dispatcher_;
  const PageGenerations& pages_;
};

// The refusal of a message that did not come from the application's own page.
inline constexpr std::string_view refused_message_text =
    "Command refused: the call did not come from the application's page";

// The reply that the bridge script reads: {"ok": answer} or {"error": text}. Pure function.
std::string bridge_reply(const Result<std::string>& answer);

}  // namespace kelu
