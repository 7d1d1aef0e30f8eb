// The "window" plug-in's commands over a native window.

#include "shell/window_service.hpp"

#include <map>

namespace kelu {
namespace {

using nlohmann::json;

json to_json(PhysicalPosition p) { return {{"x", p.x}, {"y", p.y}}; }
json to_json(PhysicalSize s) { return {{"width", s.width}, {"height", s.height}}; }

json to_json(const std::optional<MonitorInfo>& monitor) {
  if (!monitor) return nullptr;
  return {{"name", monitor->name},
          {"position", to_json(monitor->position)},
          {"size", to_json(monitor->size)},
          {"scaleFactor", monitor->scale_factor}};
}

using Query = json (*)(const NativeWindow&, const WindowState&, const json& arguments);

const std::map<std::string_view, Query>& queries() {
  static const std::map<std::string_view, Query> table = {
      {"title",
       [](const NativeWindow&, const WindowState& s, const json&) { return json(s.title); }},
      {"is_visible",
       [](const NativeWindow&, const WindowState& s, const json&) { return json(s.visible); }},
      {"is_focused",
       [](const NativeWindow&, const WindowState& s, const json&) { return json(s.focused); }},
      {"is_minimized",
       [](const NativeWindow&, const WindowState& s, const json&) { return json(s.minimized); }},
      {"is_maximized",
       [](const NativeWindow&, const WindowState& s, const json&) { return json(s.maximized); }},
      {"is_fullscreen",
       [](const NativeWindow&, const WindowState& s, const json&) { return json(s.fullscreen); }},
      {"is_resizable",
       [](const NativeWindow&, const WindowState& s, const json&) { return json(s.resizable); }},
      {"is_maximizable",
       [](const NativeWindow&, const WindowState& s, const json&) { return json(s.maximizable); }},
      {"is_minimizable",
       [](const NativeWindow&, const WindowState& s, const json&) { return json(s.minimizable); }},
      {"is_closable",
       [](const NativeWindow&, const WindowState& s, const json&) { return json(s.closable); }},
      {"is_decorated",
       [](const NativeWindow&, const WindowState& s, const json&) { return json(s.decorated); }},
      {"is_enabled",
       [](const NativeWindow&, const WindowState& s, const json&) { return json(s.enabled); }},
      {"theme", [](const NativeWindow&, const WindowState& s,
                   const json&) { return json(s.dark ? "dark" : "light"); }},
      {"scale_factor",
       [](const NativeWindow&, const WindowState& s, const json&) { return json(s.scale_factor); }},
      {"inner_position", [](const NativeWindow&, const WindowState& s,
                            const json&) { return to_json(s.inner_position); }},
      {"outer_position", [](const NativeWindow&, const WindowState& s,
                            const json&) { return to_json(s.outer_position); }},
      {"inner_size", [](const NativeWindow&, const WindowState& s,
                        const json&) { return to_json(s.inner_size); }},
      {"outer_size", [](const NativeWindow&, const WindowState& s,
                        const json&) { return to_json(s.outer_size); }},
      {"current_monitor", [](const NativeWindow& w, const WindowState&,
                             const json&) { return to_json(w.current_monitor()); }},
      {"primary_monitor", [](const NativeWindow& w, const WindowState&,
                             const json&) { return to_json(w.primary_monitor()); }},
      {"available_monitors",
       [](const NativeWindow& w, const WindowState&, const json&) {
         json list = json::array();
         for (const auto& m : w.monitors()) list.push_back(to_json(std::optional(m)));
         return list;
       }},
      {"monitor_from_point",
       [](const NativeWindow& w, const WindowState&, const json& a) {
         const auto number = [&](const char* key) {
           return a.is_object() && a.contains(key) && a[key].is_number() ? a[key].get<int>() : 0;
         };
         return to_json(w.monitor_at({number("x"), number("y")}));
       }},
      {"cursor_position", [](const NativeWindow& w, const WindowState&,
                             const json&) { return to_json(w.cursor_position()); }},
      {"get_all_windows", [](const NativeWindow&, const WindowState& s,
                             const json&) { return json::array({s.label}); }},
  };
  return table;
}

}  // namespace

WindowService::WindowService(std::function<NativeWindow*(std::string_view)> find_window,
                             std::function<bool()> tray_shows_icon)
    : find_window_(std::move(find_window)), tray_shows_icon_(std::move(tray_shows_icon)) {}

bool WindowService::handle(PluginCall& call) {
  using Action = void (NativeWindow::*)();
  static const std::map<std::string_view, Action> actions = {
      {"show", &NativeWindow::show},
      {"hide", &NativeWindow::hide},
      {"set_focus", &NativeWindow::focus},
      {"close", &NativeWindow::close},
      {"internal_toggle_maximize", &NativeWindow::toggle_maximize},
  };
  const auto action = actions.find(call.command);
  const auto query = queries().find(call.command);
  if (action == actions.end() && query == queries().end()) return false;

  // The page's commands act on the window that sent them unless they name another.
  std::string label = call.window_label;
  if (call.arguments.is_object() && call.arguments.contains("label") &&
      call.arguments["label"].is_string()) {
    label = call.arguments["label"].get<std::string>();
  }
  NativeWindow* window = find_window_(label);
  if (window == nullptr) {
    call.responder.reject("window not found");
    return true;
  }
  if (action != actions.end()) {
    const bool minimize_instead = call.command == "hide" && !tray_shows_icon_();
    (window->*(minimize_instead ? &NativeWindow::minimize : action->second))();
    call.responder.resolve(nullptr);
  } else {
    call.responder.resolve(query->second(*window, window->state(), call.arguments));
  }
  return true;
}

}  // namespace kelu
