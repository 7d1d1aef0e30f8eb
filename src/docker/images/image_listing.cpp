// The engine's named images as the page's image list.
#include "docker/docker_manager.hpp"
#include "docker/engine/docker_names.hpp"
#include "docker/images/image_records.hpp"

namespace kelu::docker {

namespace asio = boost::asio;

asio::awaitable<Result<AnswerValue>> DockerManager::list_images() const {
  // (Built before the co_await: GCC 12 cannot keep an initializer list across it.)
  EngineRequest request = engine_request("GET", "/images/json");
  request.query.emplace_back("all", "true");
  request.query.emplace_back("filters", filters_json({{"dangling", {"false"}}}));
  request.query.emplace_back("digests", "false");
  auto listed = co_await client_->send_json(std::move(request));
  if (!listed) co_return fail("Failed to list images: " + listed.error());
  auto records = image_list_record(*listed);
  if (!records) co_return fail("Failed to list images: " + records.error());
  co_return std::move(*records);
}

asio::awaitable<Result<AnswerValue>> DockerManager::inspect_registry_image(
    const std::string& image) const {
  const std::string failed = "Failed to inspect image: ";
  if (!is_valid_image_reference(image)) co_return fail(failed + std::string(kInvalidReferenceText));
  EngineRequest request = engine_request("GET", "/distribution/" + image + "/json");
  request.headers.emplace_back("X-Registry-Auth", "");
  auto inspected = co_await client_->send_json(std::move(request));
  if (!inspected) co_return fail(failed + inspected.error());
  auto record = distribution_record(*inspected);
  if (!record) co_return fail(failed + record.error());
  co_return std::move(*record);
}

}  // namespace kelu::docker
