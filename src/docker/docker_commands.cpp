#include "docker/docker_commands.hpp"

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

}  // namespace

void add_docker_commands(CommandTable& table) {
  table.add("docker_ping", AsyncCommand(ping_command));
}

}  // namespace kelu::docker
