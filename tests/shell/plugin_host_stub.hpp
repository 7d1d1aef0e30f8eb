// A plug-in host with the application's name and identifier, for service tests to build on.
// Main thread only.

#pragma once

#include <functional>
#include <string>

#include "shell/app_builder.hpp"

namespace kelu::testing {

// The host that a starting plug-in service sees: the application context with the
// application's name and identifier, and the handlers that services set.
class StubPluginHost : public PluginHost {
 public:
  StubPluginHost() {
    context_.identity.product_name = "Kelu AI";
    context_.identity.identifier = "com.zorvane.tovak.desktop";
  }

  const AppContext& context() const override { return context_; }
  std::shared_ptr<AppHandle> app_handle() override { return nullptr; }
  NativeWindow* window(std::string_view) override { return nullptr; }
  Result<void> emit(std::string_view, const nlohmann::json&) override { return {}; }
  void exit(int) override {}
  void set_external_opener(std::function<void(const std::string&)> opener) override {
    external_opener = std::move(opener);
  }
  void set_page_dialogs(
      std::function<void(const PageDialog&, std::function<void(bool)>)> show) override {
    page_dialogs = std::move(show);
  }

  void set_tray_presence(std::function<bool()> shows_icon) override {
    tray_presence = std::move(shows_icon);
  }
  bool tray_shows_icon() const override { return tray_presence && tray_presence(); }

  std::function<void(const std::string&)> external_opener;
  std::function<bool()> tray_presence;
  std::function<void(const PageDialog&, std::function<void(bool)>)> page_dialogs;

 private:
  AppContext context_;
};

}  // namespace kelu::testing
