#include "docker/container_download.hpp"

#include "docker/docker_names.hpp"
#include "docker/tar_utils.hpp"

namespace kelu::docker {
namespace {

namespace asio = boost::asio;

// The failure of the engine or of the archive's body.
Error docker_error(const std::string& cause) { return fail("Docker error: " + cause); }

EngineRequest archive_request(const std::string& container, const std::string& path) {
  return engine_request("GET", "/containers/" + container + "/archive", {{"path", path}});
}

}  // namespace

asio::awaitable<Result<std::vector<std::uint8_t>>> download_from_container(DockerManager manager,
                                                                           std::string container,
                                                                           std::string path) {
  if (!is_valid_container_name(container)) {
    co_return docker_error(std::string(kInvalidContainerNameText));
  }
  auto body = co_await manager.engine().open(archive_request(container, path));
  if (!body) co_return docker_error(body.error());
  ArchivePieces archive;
  while (true) {
    auto piece = co_await (*body)->read_some();
    if (!piece) co_return docker_error(piece.error());
    if (!*piece) break;
    archive.push_back(std::move(**piece));
  }
  body->reset();  // the connection is done with
  co_return extract_first_entry(std::move(archive));
}

}  // namespace kelu::docker
