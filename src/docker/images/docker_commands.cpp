// The Docker page commands: ping, images and Docker Desktop.
#include "docker/images/docker_commands.hpp"

#include "docker/desktop/docker_desktop.hpp"
#include "docker/desktop/docker_desktop_start.hpp"
#include "docker/docker_manager.hpp"

namespace kelu::docker {
namespace {

namespace asio = boost::asio;

asio::awaitable<Result<AnswerValue>> ping_command(CommandInputs& in) {
  auto manager = in.managed<DockerManager>("dockerManager");
  if (!manager) co_return std::move(manager).take_error();
  auto answer = co_await (*manager)->ping();
  if (!answer) co_return std::move(answer).take_error();
  co_return AnswerValue(std::move(*answer));
}

asio::awaitable<Result<AnswerValue>> list_images_command(CommandInputs& in) {
  auto manager = in.managed<DockerManager>("dockerManager");
  if (!manager) co_return std::move(manager).take_error();
  co_return co_await (*manager)->list_images();
}

asio::awaitable<Result<AnswerValue>> pull_image_command(CommandInputs& in) {
  auto manager = in.managed<DockerManager>("dockerManager");
  if (!manager) co_return std::move(manager).take_error();
  auto image = in.required_text("image");
  if (!image) co_return std::move(image).take_error();
  auto prev_image = in.optional_text("prevImage");
  if (!prev_image) co_return std::move(prev_image).take_error();
  auto pulled = co_await (*manager)->pull_image(*image, *prev_image, in.app_handle());
  if (!pulled) co_return std::move(pulled).take_error();
  co_return AnswerValue(nullptr);
}

asio::awaitable<Result<AnswerValue>> remove_image_command(CommandInputs& in) {
  auto manager = in.managed<DockerManager>("dockerManager");
  if (!manager) co_return std::move(manager).take_error();
  auto image = in.required_text("image");
  if (!image) co_return std::move(image).take_error();
  auto removed = co_await (*manager)->remove_image(in.app_handle(), *image);
  if (!removed) co_return std::move(removed).take_error();
  co_return AnswerValue(nullptr);
}

asio::awaitable<Result<AnswerValue>> inspect_registry_image_command(CommandInputs& in) {
  auto manager = in.managed<DockerManager>("dockerManager");
  if (!manager) co_return std::move(manager).take_error();
  auto image = in.required_text("image");
  if (!image) co_return std::move(image).take_error();
  co_return co_await (*manager)->inspect_registry_image(*image);
}

asio::awaitable<Result<AnswerValue>> config_and_start_command(CommandInputs& in) {
  auto manager = in.managed<DockerManager>("dockerManager");
  if (!manager) co_return std::move(manager).take_error();
  const auto desktop = platform_docker_desktop();
  auto done = co_await config_and_start(in.app_handle(), **manager, *desktop, profile_folder());
  if (!done) co_return std::move(done).take_error();
  co_return AnswerValue(nullptr);
}

Result<AnswerValue> is_docker_desktop_installed_command(CommandInputs& in) {
  auto manager = in.managed<DockerManager>("dockerManager");  // taken, not used
  if (!manager) return std::move(manager).take_error();
  return AnswerValue(platform_docker_desktop()->installed());
}

}  // namespace

void add_docker_commands(CommandTable& table) {
  table.add("docker_ping", AsyncCommand(ping_command));
  table.add("docker_get_list_images", AsyncCommand(list_images_command));
  table.add("docker_pull_image", AsyncCommand(pull_image_command));
  table.add("docker_remove_image", AsyncCommand(remove_image_command));
  table.add("docker_inspect_registry_image", AsyncCommand(inspect_registry_image_command));
  // Runs on the command runtime rather than the main thread: the window never waits for its
  // ping (up to the head timeout).
  table.add("docker_config_and_start", AsyncCommand(config_and_start_command));
  table.add("docker_is_docker_desktop_installed", SyncCommand(is_docker_desktop_installed_command));
}

}  // namespace kelu::docker
