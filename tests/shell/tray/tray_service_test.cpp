// Tests of the "tray" and "menu" plug-ins over a recording tray icon.

#include "shell/tray/tray_service.hpp"
#include "shell/tray/resources_service.hpp"

#include <gtest/gtest.h>

#include "shell/fake_plugin_host.hpp"

namespace kelu {
namespace {

using nlohmann::json;

// What the platform's tray icons were asked to do.
struct TrayLog {
  std::vector<TrayIconOptions> made;
  std::vector<std::string> removed;
  std::shared_ptr<const Menu> last_menu;
};

class FakeTrayIcon : public TrayIcon {
 public:
  FakeTrayIcon(std::string id, TrayLog& log) : id_(std::move(id)), log_(log) {}
  ~FakeTrayIcon() override { log_.removed.push_back(id_); }
  void set_menu(std::shared_ptr<const Menu> menu) override { log_.last_menu = std::move(menu); }
  void set_icon(std::optional<RgbaImage>) override {}
  void set_title(const std::string&) override {}
  void set_tooltip(const std::string&) override {}
  void set_visible(bool visible) override { visible_ = visible; }
  bool shown() const override { return visible_; }

 private:
  bool visible_ = true;
  std::string id_;
  TrayLog& log_;
};

class TrayServiceTest : public ::testing::Test {
 protected:
  void SetUp() override { tray_.start(host_); }

  std::string call(PluginService& service, const std::string& command, json arguments) {
    testing::AnswerWaiter waiter;
    PluginCall plugin_call{command, std::move(arguments), "main", nullptr, waiter.responder()};
    if (!service.handle(plugin_call)) return "not a command";
    return waiter.wait();
  }

  json menu_items() const {
    return json::array({{{"id", "show_window"}, {"text", "Show window"}},
                        {{"id", "check_for_updates"}, {"text", "Check for updates"}},
                        {{"item", "Separator"}},
                        {{"item", "Quit"}, {"text", "Beenden"}}});
  }

  json icon() const { return {{"width", 1}, {"height", 1}, {"rgba", "AQIDBA=="}}; }

  TrayLog log_;
  testing::FakePluginHost host_{testing::plugin_test_context()};
  std::shared_ptr<ResourceTable> resources_ = std::make_shared<ResourceTable>();
  TrayService tray_{
      resources_,
      [this](const TrayIconOptions& options, PluginHost&) -> Result<std::unique_ptr<TrayIcon>> {
        log_.made.push_back(options);
        return std::unique_ptr<TrayIcon>(std::make_unique<FakeTrayIcon>(options.id, log_));
      }};
  MenuService menus_{resources_};
  ResourcesService closer_{resources_};
};

TEST_F(TrayServiceTest, TheTrayIsMadeFromTheMenuAndIconAndReplacedById) {
  const std::string menu =
      call(menus_, "new", {{"kind", "Menu"}, {"options", {{"items", menu_items()}}}});
  EXPECT_EQ(call(tray_, "get_by_id", {{"id", "main"}}), "null");
  const json options = {
      {"id", "main"},         {"icon", icon()},          {"title", "Kelu AI"},
      {"tooltip", "Kelu AI"}, {"menu", std::stoi(menu)}, {"showMenuOnLeftClick", false}};
  const std::string first = call(tray_, "new", {{"options", options}});
  ASSERT_EQ(log_.made.size(), 1u);
  const auto& made = log_.made.front();
  EXPECT_EQ(made.id, "main");
  EXPECT_EQ(made.title, "Kelu AI");
  EXPECT_EQ(made.icon->rgba, (std::vector<std::uint8_t>{1, 2, 3, 4}));
  ASSERT_EQ(made.menu->entries.size(), 4u);
  EXPECT_EQ(made.menu->entries[3].kind, MenuEntry::Kind::quit);
  EXPECT_EQ(made.menu->entries[3].text, "Beenden");
  EXPECT_EQ(call(tray_, "get_by_id", {{"id", "main"}}), first);

  // A second icon of the same id replaces the first: exactly one remains.
  const std::string second = call(tray_, "new", {{"options", options}});
  EXPECT_NE(second, first);
  EXPECT_EQ(log_.removed, std::vector<std::string>{"main"});
  EXPECT_EQ(call(tray_, "get_by_id", {{"id", "main"}}), second);
  EXPECT_EQ(call(closer_, "close", {{"rid", std::stoi(first)}}),
            "error: resource id " + first + " is invalid");

  EXPECT_EQ(call(tray_, "set_menu", {{"rid", std::stoi(second)}, {"menu", nullptr}}), "null");
  EXPECT_EQ(log_.last_menu, nullptr);
  EXPECT_EQ(call(closer_, "close", {{"rid", std::stoi(second)}}), "null");
  EXPECT_EQ(log_.removed.size(), 2u);
  EXPECT_EQ(call(tray_, "get_by_id", {{"id", "main"}}), "null");
}

TEST_F(TrayServiceTest, TellsTheHostWhetherAnIconShows) {
  EXPECT_FALSE(host_.tray_shows_icon());
  const std::string rid = call(tray_, "new", {{"options", {{"id", "main"}}}});
  EXPECT_TRUE(host_.tray_shows_icon());
  EXPECT_EQ(call(tray_, "set_visible", {{"rid", std::stoi(rid)}, {"visible", false}}), "null");
  EXPECT_FALSE(host_.tray_shows_icon());
  EXPECT_EQ(call(tray_, "set_visible", {{"rid", std::stoi(rid)}, {"visible", true}}), "null");
  EXPECT_EQ(call(tray_, "remove_by_id", {{"id", "main"}}), "null");
  EXPECT_FALSE(host_.tray_shows_icon());
}

TEST_F(TrayServiceTest, BadArgumentsAreAnswered) {
  const std::pair<json, std::string> cases[] = {
      {{{"options", {{"menu", 77}}}}, "error: resource id 77 is not a menu"},
      {{{"options", {{"icon", {{"width", 2}, {"height", 1}, {"rgba", "AQIDBA=="}}}}}},
       "error: invalid args: expected an image {width, height, rgba} or its resource id"},
      {{{"options", {{"title", 5}}}}, "error: invalid args `title`: expected a string"},
  };
  for (const auto& [arguments, error] : cases) {
    EXPECT_EQ(call(tray_, "new", arguments), error) << arguments;
  }
  EXPECT_TRUE(log_.made.empty());
  EXPECT_EQ(call(tray_, "set_title", {{"rid", 5}}), "error: resource id 5 is not a tray icon");
  EXPECT_EQ(call(tray_, "get_by_id", json::object()),
            "error: invalid args `id`: expected a string");
}

TEST(MenuTest, EntriesAreReadFromThePagesList) {
  const std::pair<json, std::string> refused[] = {
      {json::object(), "invalid args `options`: expected a list of `items`"},
      {json::array({{{"text", "no id"}}}), "invalid args `options`: menu item 0 has no `id`"},
      {json::array({{{"id", "a"}, {"text", "A"}}, {{"id", "a"}, {"text", "B"}}}),
       "invalid args `options`: menu item 1 repeats the id a"},
      {json::array({{{"item", "Copy"}}}),
       "invalid args `options`: menu item 0 is a predefined item of an unknown kind"},
      {json::array({{{"id", "a"}, {"text", 1}}}),
       "invalid args `options`: menu item 0 has a `text` that is not a string"},
  };
  for (const auto& [items, error] : refused) {
    const auto entries = parse_menu_entries(items);
    ASSERT_FALSE(entries) << items;
    EXPECT_EQ(entries.error(), error);
  }
  const auto entries = parse_menu_entries(
      json::array({{{"id", "a"}, {"text", "A"}, {"enabled", false}}, {{"item", "Quit"}}}));
  ASSERT_TRUE(entries);
  EXPECT_FALSE((*entries)[0].enabled);
  EXPECT_EQ((*entries)[1].text, "Quit");
}

TEST(MenuTest, ItemsRaiseTheirEventAndQuitEndsAtOnceWithZero) {
  testing::FakePluginHost host(testing::plugin_test_context());
  activate_menu_entry(host, {MenuEntry::Kind::item, "check_for_updates", "Check", true});
  activate_menu_entry(host, {MenuEntry::Kind::separator, "", "", true});
  ASSERT_EQ(host.events().size(), 1u);
  EXPECT_EQ(host.events()[0].first, "menu://event");
  EXPECT_EQ(host.events()[0].second, json({{"id", "check_for_updates"}}));
  EXPECT_EQ(host.exit_code(), std::nullopt);
  activate_menu_entry(host, {MenuEntry::Kind::quit, "", "Quit", true});
  EXPECT_EQ(host.exit_code(), 0);
  EXPECT_EQ(host.events().size(), 1u);
}

}  // namespace
}  // namespace kelu
