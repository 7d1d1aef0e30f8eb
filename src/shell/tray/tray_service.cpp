// The "tray" plug-in: making, finding, changing and removing tray icons.

#include "shell/tray/tray_service.hpp"

#include <set>

#include "shell/plugin_arguments.hpp"

namespace kelu {
namespace {

using nlohmann::json;

const json* member(const json& object, std::string_view key) {
  if (!object.is_object()) return nullptr;
  const auto it = object.find(key);
  return it == object.end() || it->is_null() ? nullptr : &*it;
}

Error invalid(std::string_view key, std::string_view expected) {
  return fail("invalid args `" + std::string(key) + "`: expected " + std::string(expected));
}

Result<std::string> optional_text(const json& object, std::string_view key) {
  const json* value = member(object, key);
  if (value == nullptr) return std::string();
  if (!value->is_string()) return invalid(key, "a string");
  return value->get<std::string>();
}

Result<std::shared_ptr<const Menu>> menu_argument(const json& object,
                                                  const ResourceTable& resources) {
  const json* value = member(object, "menu");
  if (value == nullptr) return std::shared_ptr<const Menu>();
  if (!value->is_number_integer()) return invalid("menu", "the resource id of a menu");
  auto menu = resources.get<Menu>(value->get<std::int64_t>());
  if (!menu)
    return fail("resource id " + std::to_string(value->get<std::int64_t>()) + " is not a menu");
  return std::shared_ptr<const Menu>(std::move(menu));
}

Result<std::optional<RgbaImage>> optional_image(const json& object,
                                                const ResourceTable& resources) {
  const json* value = member(object, "icon");
  if (value == nullptr) return std::optional<RgbaImage>();
  auto image = image_argument(*value, resources);
  if (!image) return std::move(image).take_error();
  return std::optional(std::move(*image));
}

}  // namespace

// A tray icon held as a resource; the platform's icon goes with it.
struct TrayService::Tray : Resource {
  std::string id;
  std::unique_ptr<TrayIcon> icon;
};

TrayService::TrayService(std::shared_ptr<ResourceTable> resources, TrayIconFactory factory)
    : resources_(std::move(resources)), factory_(std::move(factory)) {}

void TrayService::start(PluginHost& host) {
  host_ = &host;
  host.set_tray_presence([this] { return shows_an_icon(); });
}

bool TrayService::shows_an_icon() const {
  for (const auto& [id, rid] : ids_) {
    const auto tray = resources_->get<Tray>(rid);
    if (tray && tray->icon->shown()) return true;
  }
  return false;
}

std::shared_ptr<TrayService::Tray> TrayService::find(const std::string& id,
                                                     std::int64_t* rid) const {
  const auto it = ids_.find(id);
  if (it == ids_.end()) return nullptr;
  auto tray = resources_->get<Tray>(it->second);
  if (tray && rid) *rid = it->second;
  return tray;
}

Result<json> TrayService::create(const json& arguments) {
  const json* options_value = member(arguments, "options");
  const json options = options_value ? *options_value : json::object();
  if (!options.is_object()) return invalid("options", "an object");
  TrayIconOptions options_read;
  auto id = optional_text(options, "id");
  auto title = optional_text(options, "title");
  auto tooltip = optional_text(options, "tooltip");
  auto menu = menu_argument(options, *resources_);
  auto icon = optional_image(options, *resources_);
  if (!id) return std::move(id).take_error();
  if (!title) return std::move(title).take_error();
  if (!tooltip) return std::move(tooltip).take_error();
  if (!menu) return std::move(menu).take_error();
  if (!icon) return std::move(icon).take_error();
  options_read = {id->empty() ? "tray-" + std::to_string(next_id_++) : *id, std::move(*icon),
                  std::move(*menu), std::move(*title), std::move(*tooltip)};

  // One icon per id: a new one replaces the old.
  std::int64_t old_rid = 0;
  if (find(options_read.id, &old_rid)) resources_->close(old_rid);
  if (host_ == nullptr) return fail("the tray service has not started");
  auto icon_made = factory_(options_read, *host_);
  if (!icon_made) return std::move(icon_made).take_error();
  auto tray = std::make_shared<Tray>();
  tray->id = options_read.id;
  tray->icon = std::move(*icon_made);
  const std::int64_t rid = resources_->add(tray);
  ids_[tray->id] = rid;
  return json(rid);
}

Result<void> TrayService::change(const std::string& command, const json& arguments) {
  const auto rid = integer_argument(arguments, "rid");
  if (!rid) return fail(rid.error());
  const auto tray = resources_->get<Tray>(*rid);
  if (!tray) return fail("resource id " + std::to_string(*rid) + " is not a tray icon");
  if (command == "set_menu") {
    auto menu = menu_argument(arguments, *resources_);
    if (!menu) return std::move(menu).take_error();
    tray->icon->set_menu(std::move(*menu));
  } else if (command == "set_icon") {
    auto icon = optional_image(arguments, *resources_);
    if (!icon) return std::move(icon).take_error();
    tray->icon->set_icon(std::move(*icon));
  } else if (command == "set_title" || command == "set_tooltip") {
    const std::string key = command == "set_title" ? "title" : "tooltip";
    auto text = optional_text(arguments, key);
    if (!text) return std::move(text).take_error();
    command == "set_title" ? tray->icon->set_title(*text) : tray->icon->set_tooltip(*text);
  } else if (command == "set_visible") {
    const json* visible = member(arguments, "visible");
    if (visible == nullptr || !visible->is_boolean()) return invalid("visible", "a boolean");
    tray->icon->set_visible(visible->get<bool>());
  }
  // set_show_menu_on_left_click and set_icon_as_template: the notification area opens the menu
  // on any click and draws icons as given, so there is nothing to change.
  return {};
}

bool TrayService::handle(PluginCall& call) {
  static const std::set<std::string_view> changes = {"set_menu",
                                                     "set_icon",
                                                     "set_title",
                                                     "set_tooltip",
                                                     "set_visible",
                                                     "set_show_menu_on_left_click",
                                                     "set_icon_as_template"};
  if (call.command == "new") {
    auto created = create(call.arguments);
    created ? call.responder.resolve(*created) : call.responder.reject(created.error());
  } else if (call.command == "get_by_id" || call.command == "remove_by_id") {
    auto id = text_argument(call.arguments, "id");
    if (!id) return call.responder.reject(id.error()), true;
    std::int64_t rid = 0;
    const bool exists = find(*id, &rid) != nullptr;
    if (call.command == "get_by_id") {
      call.responder.resolve(exists ? json(rid) : json(nullptr));
    } else {
      if (exists) resources_->close(rid);
      ids_.erase(*id);
      call.responder.resolve(nullptr);
    }
  } else if (changes.contains(call.command)) {
    const auto changed = change(call.command, call.arguments);
    changed ? call.responder.resolve(nullptr) : call.responder.reject(changed.error());
  } else {
    return false;
  }
  return true;
}

}  // namespace kelu
