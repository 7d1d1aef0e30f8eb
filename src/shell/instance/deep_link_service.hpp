// The "deep-link" plug-in: the launch's link and the links later launches hand over.
// Main thread only.

#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "shell/app_builder.hpp"

namespace kelu {

// The event the page receives for each deep link that a later launch hands over.
inline constexpr std::string_view deep_link_event = "deep-link://new-url";

// The "deep-link" plug-in: the schemes of the application context, the current deep link
// (get_current answers [url] or null) and the page event for a new one.
//
// Thread contract: main thread only.
class DeepLinkService : public StartingPluginService {
 public:
  bool handle(PluginCall& call) override;
  void start(PluginHost& host) override;

  // Takes the deep link of a later launch's arguments (see deep_link_of): it becomes the current
  // link and the page receives deep_link_event with [url]. Nothing happens for arguments without
  // one, or before the service has started. The emit's outcome is ignored.
  void forward(const std::vector<std::string>& arguments);

  const std::optional<std::string>& current() const { return current_; }

 private:
  PluginHost* host_ = nullptr;
  std::vector<std::string> schemes_;
  std::optional<std::string> current_;
};

}  // namespace kelu
