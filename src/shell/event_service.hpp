// The built-in "event" plug-in: the page's event listeners and the events raised into it.
// Main thread only, except emit() (any thread).

#pragma once

#include <cstdint>
#include <map>
#include <nlohmann/json.hpp>
#include <set>
#include <string>
#include <string_view>

#include "app_handle.hpp"
#include "result.hpp"
#include "shell/plugin.hpp"

namespace kelu {

// Events between the native side and the page: the "event" plug-in (listen, unlisten, emit,
// emit_to) and the native side's way to raise an event in the window "main".
//
// Thread contract: handle(), is_listening() and page_reloaded() on the main thread only;
// emit() from any thread (it waits for the main thread as the log bridge does).
class EventService : public PluginService {
 public:
  bool handle(PluginCall& call) override;

  // Delivers `event` with `payload` to the page's listeners in the window "main".
  static Result<void> emit(AppHandle& app, std::string_view event, const nlohmann::json& payload);

  // Whether the page has a listener for `event`.
  bool is_listening(std::string_view event) const;

  // The page's listeners are gone once its document is replaced.
  void page_reloaded();

 private:
  std::map<std::string, std::set<std::int64_t>, std::less<>> listeners_;
};

}  // namespace kelu
