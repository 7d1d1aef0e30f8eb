// The job container page commands: their inputs, the container call and the answer.
#include "docker/containers/job_container_commands.hpp"

#include <boost/asio/co_spawn.hpp>
#include <boost/asio/detached.hpp>
#include <boost/asio/redirect_error.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/this_coro.hpp>
#include <boost/asio/use_awaitable.hpp>

#include "docker/containers/container_download.hpp"
#include "docker/containers/job_container_removal.hpp"
#include "docker/containers/job_container_run.hpp"
#include "docker/docker_manager.hpp"
#include "docker/engine/docker_names.hpp"
#include "stream_offers.hpp"

namespace kelu::docker {
namespace {

namespace asio = boost::asio;

// The page reaches only the app's own job containers: a name outside the job namespace is
// refused before any request, with the operation's failure text (`failure`) in front.
Result<void> job_container_only(const std::string& name, std::string_view failure) {
  if (name.starts_with("zorvane-")) return {};
  return fail(std::string(failure) + std::string(kNotJobContainerText));
}

// How long a downloaded file waits for the page to read it.
constexpr auto kClaimWait = std::chrono::seconds(60);

// Closes the download named `name` when the page has not claimed it in time.
asio::awaitable<void> withdraw_unclaimed(std::shared_ptr<StreamOffers> offers, std::string name) {
  asio::steady_timer timer(co_await asio::this_coro::executor, kClaimWait);
  boost::system::error_code ignored;
  co_await timer.async_wait(asio::redirect_error(asio::use_awaitable, ignored));
  offers->withdraw(name);
}

asio::awaitable<Result<AnswerValue>> run_container_command(CommandInputs& in) {
  auto manager = in.managed<DockerManager>("dockerManager");
  if (!manager) co_return std::move(manager).take_error();
  auto image = in.required_text("image");
  if (!image) co_return std::move(image).take_error();
  auto name = in.required_text("name");
  if (!name) co_return std::move(name).take_error();
  auto env = in.optional_text_list("env");
  if (!env) co_return std::move(env).take_error();
  auto disable_gpu = in.optional_bool("disableGpu");
  if (!disable_gpu) co_return std::move(disable_gpu).take_error();
  auto job = job_container_only(*name, "Failed to create container: ");
  if (!job) co_return std::move(job).take_error();

  ContainerRun run{std::move(*image), std::move(*name), std::move(*env),
                   disable_gpu->value_or(false), in.page()};
  auto result = co_await run_container(**manager, std::move(run), in.app_handle());
  if (!result) co_return std::move(result).take_error();
  co_return AnswerValue(std::move(*result));
}

asio::awaitable<Result<AnswerValue>> download_from_container_command(CommandInputs& in) {
  auto manager = in.managed<DockerManager>("dockerManager");
  if (!manager) co_return std::move(manager).take_error();
  auto container = in.required_text("container");
  if (!container) co_return std::move(container).take_error();
  auto path = in.required_text("path");
  if (!path) co_return std::move(path).take_error();
  auto job = job_container_only(*container, "Docker error: ");
  if (!job) co_return std::move(job).take_error();

  auto offers = in.managed<StreamOffers>("streamOffers");
  if (!offers) co_return std::move(offers).take_error();

  auto file = co_await download_from_container(**manager, std::move(*container), std::move(*path));
  if (!file) co_return std::move(file).take_error();
  std::string name = (*offers)->offer({file->bytes, file->size});
  asio::co_spawn(co_await asio::this_coro::executor, withdraw_unclaimed(*offers, name),
                 asio::detached);
  co_return AnswerValue{{"stream", std::move(name)}, {"size", file->size}};
}

asio::awaitable<Result<AnswerValue>> remove_container_command(CommandInputs& in) {
  auto manager = in.managed<DockerManager>("dockerManager");
  if (!manager) co_return std::move(manager).take_error();
  auto container = in.required_text("container");
  if (!container) co_return std::move(container).take_error();
  auto job = job_container_only(*container, "Failed to remove container " + *container + ": ");
  if (!job) co_return std::move(job).take_error();

  auto removed = co_await remove_container(**manager, std::move(*container), in.app_handle());
  if (!removed) co_return std::move(removed).take_error();
  co_return AnswerValue(nullptr);
}

asio::awaitable<Result<AnswerValue>> remove_all_zorvane_containers_command(CommandInputs& in) {
  auto manager = in.managed<DockerManager>("dockerManager");
  if (!manager) co_return std::move(manager).take_error();

  auto removed = co_await remove_all_zorvane_containers(**manager);
  if (!removed) co_return std::move(removed).take_error();
  co_return AnswerValue(nullptr);
}

}  // namespace

void add_job_container_commands(CommandTable& table) {
  table.add("docker_run_container", AsyncCommand(run_container_command));
  table.add("docker_download_from_container", AsyncCommand(download_from_container_command));
  table.add("docker_remove_container", AsyncCommand(remove_container_command));
  table.add("docker_remove_all_zorvane_containers",
            AsyncCommand(remove_all_zorvane_containers_command));
}

}  // namespace kelu::docker
