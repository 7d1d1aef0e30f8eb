// The "dialog" plug-in's commands over a dialog shower.

#include <map>
#include <memory>

#include "shell/plugin_arguments.hpp"
#include "shell/plugins/dialog_service.hpp"

namespace kelu {
namespace {

// An optional text member: absent or null gives `fallback`.
Result<std::string> optional_text(const nlohmann::json& arguments, std::string_view key,
                                  std::string fallback) {
  if (!arguments.is_object() || !arguments.contains(key) || arguments[key].is_null()) {
    return fallback;
  }
  return text_argument(arguments, key);
}

Result<DialogRequest::Kind> kind_of(const nlohmann::json& arguments) {
  static const std::map<std::string, DialogRequest::Kind, std::less<>> kinds = {
      {"info", DialogRequest::Kind::info},
      {"warning", DialogRequest::Kind::warning},
      {"error", DialogRequest::Kind::error},
  };
  auto name = optional_text(arguments, "kind", "info");
  if (!name) return std::move(name).take_error();
  const auto kind = kinds.find(*name);
  if (kind == kinds.end()) {
    return fail("invalid args `kind`: expected \"info\", \"warning\" or \"error\"");
  }
  return kind->second;
}

}  // namespace

DialogService::DialogService(ShowDialog show) : show_(std::move(show)) {}

void DialogService::start(PluginHost& host) {
  default_title_ = host.context().identity.product_name;
  host.set_page_dialogs([this](const PageDialog& dialog, std::function<void(bool)> done) {
    show_({default_title_, dialog.message, DialogRequest::Kind::info,
           dialog.confirm ? DialogRequest::Buttons::ok_cancel : DialogRequest::Buttons::ok},
          std::move(done));
  });
}

bool DialogService::handle(PluginCall& call) {
  static const std::map<std::string_view, DialogRequest::Buttons> commands = {
      {"message", DialogRequest::Buttons::ok},
      {"ask", DialogRequest::Buttons::yes_no},
      {"confirm", DialogRequest::Buttons::ok_cancel},
  };
  const auto command = commands.find(call.command);
  if (command == commands.end()) return false;

  auto message = text_argument(call.arguments, "message");
  if (!message) return call.responder.reject(message.error()), true;
  auto title = optional_text(call.arguments, "title", default_title_);
  if (!title) return call.responder.reject(title.error()), true;
  auto kind = kind_of(call.arguments);
  if (!kind) return call.responder.reject(kind.error()), true;

  const bool answers_choice = command->second != DialogRequest::Buttons::ok;
  auto responder = std::make_shared<Responder>(std::move(call.responder));
  show_({std::move(*title), std::move(*message), *kind, command->second},
        [responder, answers_choice](bool confirmed) {
          responder->resolve(answers_choice ? AnswerValue(confirmed) : AnswerValue(nullptr));
        });
  return true;
}

}  // namespace kelu
