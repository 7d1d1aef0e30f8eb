// Image removal with the job containers made from the image.
#include "docker/containers/job_containers.hpp"
#include "docker/docker_manager.hpp"
#include "docker/engine/docker_names.hpp"
#include "docker/page_push.hpp"

namespace kelu::docker {

namespace asio = boost::asio;

// Inspect → list the job containers made from the image's id → stop and remove each → remove
// the image by the name given. The first failure ends the removal; what was done stays done.
asio::awaitable<Result<void>> DockerManager::remove_image(std::shared_ptr<AppHandle> app,
                                                          const std::string& image) const {
  if (!is_valid_image_reference(image)) {
    co_return fail("Failed to list images: " + std::string(kInvalidReferenceText));
  }
  auto inspected = co_await client_->send_json(engine_request("GET", "/images/" + image + "/json"));
  if (!inspected) co_return fail("Failed to list images: " + inspected.error());
  const auto id = inspected->is_object() ? inspected->find("Id") : inspected->end();
  if (id == inspected->end() || !id->is_string()) co_return fail("Image not found");

  auto containers = co_await list_job_containers(*client_, id->get<std::string>());
  if (!containers) co_return std::move(containers).take_error();
  for (const std::string& name : *containers) {
    auto removed = co_await stop_and_remove_container(*client_, name);
    if (!removed) {
      co_await push_log(app, removed.error());
      co_return std::move(removed).take_error();
    }
  }

  auto removed = co_await client_->send(engine_request("DELETE", "/images/" + image));
  if (!removed) {
    const std::string text = "Failed to remove image " + image + ": " + removed.error();
    co_await push_log(app, text);
    co_return fail(text);
  }
  co_await push_log(app, "Successfully removed image: " + image);
  co_return Result<void>();
}

}  // namespace kelu::docker
