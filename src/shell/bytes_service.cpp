// The "bytes" plug-in: the claim of an offered stream and its hand-over to the page.

#include "shell/bytes_service.hpp"

#include "shell/plugin_arguments.hpp"

namespace kelu {

BytesService::BytesService(std::shared_ptr<StreamOffers> offers, PageBytes& page)
    : offers_(std::move(offers)), page_(page) {}

bool BytesService::handle(PluginCall& call) {
  if (call.command != "take") return false;
  auto name = text_argument(call.arguments, "stream");
  if (!name) return call.responder.reject(name.error()), true;
  auto stream = offers_ ? offers_->claim(*name) : nullptr;
  if (!stream) return call.responder.reject("No bytes are offered as " + *name), true;
  auto responder = std::make_shared<Responder>(std::move(call.responder));
  page_.hand_over(*name, std::move(stream), [responder](Result<void> taken) {
    if (taken) {
      responder->resolve(nullptr);
    } else {
      responder->reject(taken.error());
    }
  });
  return true;
}

}  // namespace kelu
