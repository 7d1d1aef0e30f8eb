// The "opener" plug-in: URLs handed to the system's handler, and the page's links to other
// origins. Main thread only.

#pragma once

#include <functional>
#include <string>

#include "result.hpp"
#include "shell/app_builder.hpp"

namespace kelu {

// Hands a URL to the system's default handler for its scheme, as one argument of the
// handler's command, never through a shell. Answers `done` once the handler is launched or
// cannot be. Main thread; `done` runs later on the main thread.
using UrlLauncher =
    std::function<void(const std::string& url, std::function<void(Result<void>)> done)>;

// The system's launcher.
UrlLauncher system_url_launcher();

// The "opener" plug-in: open_url {url} opens an http, https, mailto or tel URL with the
// system's handler and answers null; any other URL is refused with "Not allowed to open url "
// and the URL. Its page script sends the links the user opens in a new window (a primary
// click on a link whose target is "_blank", or one made with Ctrl or Shift, without Alt or
// Meta and not cancelled by the page) to another origin with those schemes to the system's
// handler instead. Refused navigations and window.open of the web view come here as well.
//
// Thread contract: main thread only.
class OpenerService : public StartingPluginService {
 public:
  explicit OpenerService(UrlLauncher launch = system_url_launcher());

  void start(PluginHost& host) override;
  bool handle(PluginCall& call) override;
  std::vector<std::string> page_scripts() const override;

  // Opens `url` when it is in scope; `done` receives the outcome.
  void open(const std::string& url, std::function<void(Result<void>)> done);

 private:
  UrlLauncher launch_;
};

}  // namespace kelu
