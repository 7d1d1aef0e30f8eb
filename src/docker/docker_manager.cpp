#include "docker/docker_manager.hpp"

#include <algorithm>

namespace kelu::docker {
namespace {

namespace asio = boost::asio;

// The text with every ill-formed UTF-8 sequence replaced by U+FFFD.
std::string lossy_utf8(std::string text) {
  if (std::all_of(text.begin(), text.end(), [](char c) { return (c & 0x80) == 0; })) return text;
  const std::string literal = nlohmann::json(std::move(text))
                                  .dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
  return nlohmann::json::parse(literal).get<std::string>();
}

}  // namespace

Result<DockerManager> DockerManager::create(EngineClientSettings settings) {
  auto client = engine_connect(std::move(settings));
  if (!client) return fail("Failed to connect to Docker");
  return DockerManager(std::move(*client));
}

DockerManager::DockerManager(std::shared_ptr<const EngineClient> client)
    : client_(std::move(client)) {}

asio::awaitable<Result<std::string>> DockerManager::ping() const {
  auto body = co_await client_->send(engine_request("GET", "/_ping"));
  if (!body) co_return fail("Docker is not running: " + body.error());
  co_return lossy_utf8(std::move(*body));
}

}  // namespace kelu::docker
