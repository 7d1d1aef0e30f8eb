// The "image" plug-in and the pictures the page gives as tray icons or image resources.
// Main thread only, but for the pure argument reader.

#pragma once

#include <cstdint>
#include <memory>
#include <nlohmann/json.hpp>
#include <vector>

#include "result.hpp"
#include "shell/plugin.hpp"
#include "shell/resource_table.hpp"

namespace kelu {

// A picture of width × height pixels, four bytes (red, green, blue, alpha) each.
struct RgbaImage {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> rgba;
};

// A picture the page made, held as a resource.
struct ImageResource : Resource {
  explicit ImageResource(RgbaImage i) : image(std::move(i)) {}
  const RgbaImage image;
};

// A picture the page gives: {"width", "height", "rgba"} with the pixels in base64 or as a list
// of bytes, or the resource id of an image. Pure function but for the table lookup.
Result<RgbaImage> image_argument(const nlohmann::json& value, const ResourceTable& resources);

// The "image" plug-in: new {"rgba", "width", "height"} answers the resource id of a new image;
// rgba {"rid"} answers its pixels as a list of bytes, size {"rid"} its {"width", "height"}.
// Main thread only.
class ImageService : public PluginService {
 public:
  explicit ImageService(std::shared_ptr<ResourceTable> resources);

  bool handle(PluginCall& call) override;

 private:
  std::shared_ptr<ResourceTable> resources_;
};

}  // namespace kelu
