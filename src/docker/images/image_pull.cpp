// An image pull with its progress pushed to the page, then the clean-up of older tags.
#include <cstdio>

#include "docker/containers/job_containers.hpp"
#include "docker/docker_manager.hpp"
#include "docker/engine/docker_names.hpp"
#include "docker/images/image_records.hpp"
#include "docker/page_push.hpp"

namespace kelu::docker {
namespace {

namespace asio = boost::asio;
using nlohmann::json;

// A housekeeping line of the clean-up, on standard output only.
void print_line(const std::string& line) {
  const std::string out = line + "\n";
  std::fwrite(out.data(), 1, out.size(), stdout);
  std::fflush(stdout);
}

std::string text_list(const std::vector<std::string>& texts) {
  std::string out = "[";
  for (const std::string& text : texts) {
    if (out.size() > 1) out += ", ";
    out += json(text).dump(-1, ' ', false, json::error_handler_t::replace);
  }
  return out + "]";
}

// The other tags of the pulled image's repository among a listed image's tags; `pulled` is
// the tag the pull gave.
std::vector<std::string> old_tags(const AnswerValue& summary, const std::string& prefix,
                                  const std::string& pulled) {
  std::vector<std::string> tags;
  for (const auto& tag : summary.at("RepoTags")) {
    const std::string& text = tag.get_ref<const std::string&>();
    if (text.starts_with(prefix) && text != pulled) tags.push_back(text);
  }
  return tags;
}

// Reads the progress stream: one page record per item, each handed over before the next
// item is read. Ends at the stream's end, or with the engine error of a failed item or read.
asio::awaitable<Result<void>> relay_progress(EngineStream& stream, const std::string& image,
                                             const std::shared_ptr<AppHandle>& app) {
  while (true) {
    auto line = co_await stream.read_line();
    if (!line) co_return std::move(line).take_error();
    if (!*line) co_return Result<void>();
    std::string& text = **line;
    if (text.find_first_not_of(" \t\r") == std::string::npos) continue;
    auto item = decode_json(text);
    if (!item) co_return std::move(item).take_error();
    if (item->is_object() && item->contains("error") && !(*item)["error"].is_null()) {
      co_return fail(std::string(kStreamErrorText));
    }
    auto record = pull_progress_record(image, *item);
    if (!record) co_return std::move(record).take_error();
    co_await push_pulling_log(app, record->dump(-1, ' ', false, json::error_handler_t::replace));
  }
}

// The create-image request over the pull's own client, its stream relayed to the page.
asio::awaitable<Result<void>> stream_pull(const EngineClient& own, const std::string& image,
                                          const std::shared_ptr<AppHandle>& app) {
  if (!is_valid_image_reference(image)) co_return fail(std::string(kInvalidReferenceText));
  EngineRequest request = engine_request("POST", "/images/create");
  request.query.emplace_back("fromImage", image);
  request.query.emplace_back("fromSrc", "");
  request.query.emplace_back("repo", "");
  request.query.emplace_back("tag", "");
  request.query.emplace_back("platform", "");
  request.headers.emplace_back("X-Registry-Auth", "");
  auto stream = co_await own.open(std::move(request));
  if (!stream) co_return std::move(stream).take_error();
  co_return co_await relay_progress(**stream, image, app);
}

// After a complete pull: the previous image, then the other tags of the pulled image's
// repository from one image list taken first. References are compared as the engine tags
// them ("org/model" is "org/model:latest"); a digest reference tags nothing, so no tag is
// older than it. Failures are printed only.
asio::awaitable<void> clean_up(const DockerManager& manager, const std::string& image,
                               const std::optional<std::string>& prev_image) {
  auto images = co_await manager.list_images();
  if (!images) co_return;
  const std::string prefix = split_reference(image).repository + ":";
  const std::optional<std::string> pulled = pulled_tag(image);

  if (prev_image && *prev_image != image && (!pulled || pulled_tag(*prev_image) != pulled)) {
    print_line("Removing prev image " + *prev_image);
    auto removed = co_await manager.remove_image_with_containers(*prev_image);
    if (!removed) print_line("Failed to remove image " + *prev_image + ": " + removed.error());
  }

  print_line("Removing old images of " + image);
  if (!pulled) co_return;
  for (const auto& summary : *images) {
    const std::vector<std::string> tags = old_tags(summary, prefix, *pulled);
    if (tags.empty()) continue;
    print_line("All tags start with prefix not equal to image name: " + text_list(tags));
    for (const std::string& tag : tags) {
      auto removed = co_await manager.remove_image_with_containers(tag);
      if (!removed) print_line("Failed to remove image " + tag + ": " + removed.error());
    }
  }
}

}  // namespace

// Pull: own client → create-image stream relayed to the page → (on success) clean-up, which
// never changes the result.
asio::awaitable<Result<void>> DockerManager::pull_image(
    const std::string& image, const std::optional<std::string>& prev_image,
    std::shared_ptr<AppHandle> app) const {
  auto own = engine_connect(client_->settings());
  if (!own) co_return fail("Docker connection error: " + own.error());
  auto pulled = co_await stream_pull(**own, image, app);
  if (!pulled) {
    const std::string text = "Error pulling image " + image + ": " + pulled.error();
    co_await push_pulling_log(app, text);
    co_return fail(text);
  }
  co_await clean_up(*this, image, prev_image);
  co_return Result<void>();
}

asio::awaitable<Result<void>> DockerManager::remove_image_with_containers(
    const std::string& image) const {
  if (!is_valid_image_reference(image)) {
    co_return fail("Failed to remove image " + image + ": " + std::string(kInvalidReferenceText));
  }
  auto containers = co_await list_job_containers(*client_, image);
  if (!containers) co_return std::move(containers).take_error();
  for (const std::string& name : *containers) {
    // A job of this process that runs from the image is left to finish.
    if (monitored_->contains(name)) continue;
    auto removed = co_await stop_and_remove_container(*client_, name);
    if (!removed) co_return removed;
  }
  print_line("Removing image " + image);
  EngineRequest request = engine_request("DELETE", "/images/" + image);
  request.query.emplace_back("force", "true");
  request.query.emplace_back("noprune", "false");
  auto removed = co_await client_->send(std::move(request));
  if (!removed) co_return fail("Failed to remove image " + image + ": " + removed.error());
  co_return Result<void>();
}

}  // namespace kelu::docker
