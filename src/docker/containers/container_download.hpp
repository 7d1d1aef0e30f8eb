// Downloads one file from a job container. A coroutine on any executor.
#pragma once

#include <utility>  // boost 1.74 awaitable.hpp uses std::exchange without it

#include <boost/asio/awaitable.hpp>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "byte_stream.hpp"

#include "docker/docker_manager.hpp"
#include "result.hpp"

namespace kelu::docker {

// The largest file that a download reads.
inline constexpr std::uint64_t kMostFileBytes = std::uint64_t{1} << 30;
inline constexpr std::string_view kFileTooLargeText =
    "Docker error: the file is larger than 1 GiB (1073741824 bytes)";

// A file on its way out of a container: the size its archive declares, and its bytes as they
// arrive.
struct ContainerFile {
  std::uint64_t size = 0;
  std::shared_ptr<ByteStream> bytes;
};

// The file at `path` inside `container`, read from the engine's tar archive of it (the data of
// its first member, tar_utils.hpp) while it arrives. Answers once the member's header is read;
// the data then streams into `bytes`, which holds a few MiB at most and ends with the
// download's failure when the rest cannot be read. Closing `bytes` ends the download.
//
// Fails with "Docker error: {e}" when the engine cannot be reached, answers a failure or breaks
// off (an invalid container reference fails so without any request), with "Empty TAR file."
// when the archive has no first member, with kFileTooLargeText when the file is larger than
// kMostFileBytes (before any data is read), or with the reader's text when the member's data
// cannot be read.
//
// Thread contract: a coroutine on any executor; the rest of the archive is read by the same
// executor after the answer, and its data is unpacked on a thread of the download's own.
boost::asio::awaitable<Result<ContainerFile>> download_from_container(DockerManager manager,
                                                                      std::string container,
                                                                      std::string path);

}  // namespace kelu::docker
