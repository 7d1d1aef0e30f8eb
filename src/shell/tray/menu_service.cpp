// Reading the page's menus, the "menu" plug-in's commands and what a menu entry does.

#include "shell/tray/menu_service.hpp"

#include <set>

namespace kelu {
namespace {

using nlohmann::json;

Error invalid_item(std::size_t index, std::string_view why) {
  return fail("invalid args `options`: menu item " + std::to_string(index) + " " +
              std::string(why));
}

}  // namespace

Result<std::vector<MenuEntry>> parse_menu_entries(const json& items) {
  if (!items.is_array()) return fail("invalid args `options`: expected a list of `items`");
  std::vector<MenuEntry> entries;
  std::set<std::string> ids;
  for (std::size_t i = 0; i < items.size(); ++i) {
    const json& item = items[i];
    if (!item.is_object()) return invalid_item(i, "is not an object");
    MenuEntry entry;
    const auto text = item.find("text");
    if (text != item.end() && !text->is_string())
      return invalid_item(i, "has a `text` that is not a string");
    if (text != item.end()) entry.text = text->get<std::string>();
    if (const auto predefined = item.find("item"); predefined != item.end()) {
      if (*predefined == "Separator") {
        entry.kind = MenuEntry::Kind::separator;
      } else if (*predefined == "Quit") {
        entry.kind = MenuEntry::Kind::quit;
        if (entry.text.empty()) entry.text = "Quit";
      } else {
        return invalid_item(i, "is a predefined item of an unknown kind");
      }
      entries.push_back(std::move(entry));
      continue;
    }
    const auto id = item.find("id");
    if (id == item.end() || !id->is_string() || id->get<std::string>().empty()) {
      return invalid_item(i, "has no `id`");
    }
    entry.id = id->get<std::string>();
    if (!ids.insert(entry.id).second) return invalid_item(i, "repeats the id " + entry.id);
    if (const auto enabled = item.find("enabled"); enabled != item.end()) {
      if (!enabled->is_boolean()) return invalid_item(i, "has an `enabled` that is not a boolean");
      entry.enabled = enabled->get<bool>();
    }
    entries.push_back(std::move(entry));
  }
  return entries;
}

void activate_menu_entry(PluginHost& host, const MenuEntry& entry) {
  switch (entry.kind) {
    case MenuEntry::Kind::item:
      (void)host.emit(menu_event, {{"id", entry.id}});
      break;
    case MenuEntry::Kind::quit:
      host.exit(0);
      break;
    case MenuEntry::Kind::separator:
      break;
  }
}

MenuService::MenuService(std::shared_ptr<ResourceTable> resources)
    : resources_(std::move(resources)) {}

bool MenuService::handle(PluginCall& call) {
  if (call.command != "new") return false;
  const json& args = call.arguments;
  const auto kind = args.is_object() ? args.find("kind") : args.end();
  if (kind == args.end() || *kind != "Menu") {
    call.responder.reject("invalid args `kind`: only \"Menu\" is supported");
    return true;
  }
  const auto options = args.find("options");
  const json items = options != args.end() && options->is_object() && options->contains("items")
                         ? (*options)["items"]
                         : json::array();
  auto entries = parse_menu_entries(items);
  if (!entries) return call.responder.reject(entries.error()), true;
  auto menu = std::make_shared<Menu>();
  menu->entries = std::move(*entries);
  call.responder.resolve(resources_->add(std::move(menu)));
  return true;
}

}  // namespace kelu
