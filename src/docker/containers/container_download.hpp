// Downloads one file from a job container. A coroutine on any executor.
#pragma once

#include <utility>  // boost 1.74 awaitable.hpp uses std::exchange without it

#include <boost/asio/awaitable.hpp>
#include <cstdint>
#include <string>
#include <vector>

#include "docker/docker_manager.hpp"
#include "result.hpp"

namespace kelu::docker {

// The bytes of the file at `path` inside `container`: the engine's tar archive of it, read
// incrementally, and the data of its first member (tar_utils.hpp). Fails with "Docker error:
// {e}" when the engine cannot be reached, answers a failure or breaks off (an invalid
// container reference fails so without any request), with "Empty TAR file." when the archive
// has no first member, or with the reader's text when the member's data cannot be read.
//
// Thread contract: a coroutine on any executor; the archive is read on the calling worker.
boost::asio::awaitable<Result<std::vector<std::uint8_t>>> download_from_container(
    DockerManager manager, std::string container, std::string path);

}  // namespace kelu::docker
