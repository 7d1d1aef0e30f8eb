// The "opener" plug-in: the scope of URLs it opens, its commands and its page script.

#include "shell/plugins/opener_service.hpp"
#include "access_list.hpp"
#include "shell/plugin_arguments.hpp"

namespace kelu {
namespace {

// Runs in the top frame after the page's own handlers (it listens on the window, where a
// click arrives last), so a click that the page cancelled stays cancelled.
constexpr std::string_view link_script = R"js((() => {
  "use strict";
  const ipc = window.__KELU_IPC__;
  const schemes = ["http:", "https:", "mailto:", "tel:"];
  window.addEventListener("click", (event) => {
    if (event.defaultPrevented || event.button !== 0 || event.altKey || event.metaKey) return;
    const link = event.composedPath().find(
      (node) => node instanceof Element && node.localName === "a" && node.hasAttribute("href"));
    if (!link) return;
    if (link.target !== "_blank" && !event.ctrlKey && !event.shiftKey) return;
    let url;
    try {
      url = new URL(link.href, document.baseURI);
    } catch {
      return;
    }
    if (url.origin === window.location.origin || !schemes.includes(url.protocol)) return;
    event.preventDefault();
    ipc.invoke("plugin:opener|open_url", { url: url.href }).catch((error) => console.error(error));
  });
})();)js";

}  // namespace

OpenerService::OpenerService(UrlLauncher launch) : launch_(std::move(launch)) {}

void OpenerService::start(PluginHost& host) {
  host.set_external_opener([this](const std::string& url) { open(url, [](Result<void>) {}); });
}

bool OpenerService::handle(PluginCall& call) {
  if (call.command != "open_url") return false;
  auto url = text_argument(call.arguments, "url");
  if (!url) return call.responder.reject(url.error()), true;
  auto responder = std::make_shared<Responder>(std::move(call.responder));
  open(*url, [responder](Result<void> opened) {
    if (opened) {
      responder->resolve(nullptr);
    } else {
      responder->reject(opened.error());
    }
  });
  return true;
}

std::vector<std::string> OpenerService::page_scripts() const { return {std::string(link_script)}; }

void OpenerService::open(const std::string& url, std::function<void(Result<void>)> done) {
  if (!url_in_opener_scope(url)) return done(fail("Not allowed to open url " + url));
  launch_(url, std::move(done));
}

}  // namespace kelu
