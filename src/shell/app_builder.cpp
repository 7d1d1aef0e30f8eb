// The application builder's collecting half; build() is the window toolkit's (gtk.app.cpp).

#include "shell/app_builder.hpp"

#include "shell/invoke_key.hpp"

namespace kelu {

AppBuilder::AppBuilder() : invoke_key_(make_invoke_key()) {}

AppBuilder& AppBuilder::plugin(std::string identifier, std::shared_ptr<PluginService> service) {
  plugins_.add(std::move(identifier), std::move(service));
  return *this;
}

AppBuilder& AppBuilder::manage(std::shared_ptr<ManagedState> state) {
  state_ = std::move(state);
  return *this;
}

AppBuilder& AppBuilder::commands(CommandTable table) {
  commands_ = std::move(table);
  return *this;
}

}  // namespace kelu
