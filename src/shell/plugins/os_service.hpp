#pragma once

#include "shell/plugin.hpp"
#include "shell/plugins/os_facts.hpp"

namespace kelu {

// The "os" plug-in: the running system's facts for the page. Its page script carries the
// facts that never change as `window.__KELU_OS__` ({eol, os_type, platform, family, version,
// arch, exe_extension}); the host name and the locale are read at each call.
//
// Thread contract: main thread only.
class OsService : public PluginService {
 public:
  explicit OsService(OsFacts facts);

  bool handle(PluginCall& call) override;
  std::vector<std::string> page_scripts() const override;

 private:
  OsFacts facts_;
};

}  // namespace kelu
