// Reading the page's pictures and the "image" plug-in's commands.

#include "shell/tray/image_service.hpp"

#include "security/text_encoding.hpp"
#include "shell/plugin_arguments.hpp"

namespace kelu {
namespace {

using nlohmann::json;

constexpr int image_side_limit = 1024;

}  // namespace

Result<RgbaImage> image_argument(const json& value, const ResourceTable& resources) {
  if (value.is_number_integer()) {
    const auto image = resources.get<ImageResource>(value.get<std::int64_t>());
    if (!image)
      return fail("resource id " + std::to_string(value.get<std::int64_t>()) + " is not an image");
    return image->image;
  }
  const Error bad =
      fail("invalid args: expected an image {width, height, rgba} or its resource id");
  if (!value.is_object()) return bad;
  const auto width = value.find("width");
  const auto height = value.find("height");
  const auto pixels = value.find("rgba");
  if (width == value.end() || height == value.end() || pixels == value.end() ||
      !width->is_number_integer() || !height->is_number_integer()) {
    return bad;
  }
  RgbaImage image{width->get<int>(), height->get<int>(), {}};
  if (image.width <= 0 || image.height <= 0 || image.width > image_side_limit ||
      image.height > image_side_limit) {
    return bad;
  }
  if (pixels->is_string()) {
    auto decoded = from_base64(pixels->get<std::string>());
    if (!decoded) return bad;
    image.rgba = std::move(*decoded);
  } else if (pixels->is_array()) {
    for (const auto& byte : *pixels) {
      if (!byte.is_number_unsigned() || byte.get<unsigned>() > 255) return bad;
      image.rgba.push_back(static_cast<std::uint8_t>(byte.get<unsigned>()));
    }
  } else {
    return bad;
  }
  if (image.rgba.size() != static_cast<std::size_t>(image.width) * image.height * 4) return bad;
  return image;
}

ImageService::ImageService(std::shared_ptr<ResourceTable> resources)
    : resources_(std::move(resources)) {}

bool ImageService::handle(PluginCall& call) {
  if (call.command == "new") {
    auto image = image_argument(call.arguments, *resources_);
    if (!image) return call.responder.reject(image.error()), true;
    call.responder.resolve(resources_->add(std::make_shared<ImageResource>(std::move(*image))));
    return true;
  }
  if (call.command != "rgba" && call.command != "size") return false;
  const auto rid = integer_argument(call.arguments, "rid");
  if (!rid) return call.responder.reject(rid.error()), true;
  const auto image = resources_->get<ImageResource>(*rid);
  if (!image) {
    call.responder.reject("resource id " + std::to_string(*rid) + " is not an image");
  } else if (call.command == "rgba") {
    call.responder.resolve(image->image.rgba);
  } else {
    call.responder.resolve({{"width", image->image.width}, {"height", image->image.height}});
  }
  return true;
}

}  // namespace kelu
