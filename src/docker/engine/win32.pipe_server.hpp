// What Windows tells of the server of a connected named pipe. Windows builds only; one thread at
// a time.
#pragma once

#include <windows.h>

#include <memory>

#include "docker/engine/pipe_server_trust.hpp"

namespace kelu::docker {

// The facts of the server at the other end of the client handle `pipe` (which must stay open
// while they are asked): its process id and that process's token user, else the pipe's owner
// where the process or its token is closed to this user; and this process's own user. Windows
// builds only; one thread at a time.
std::unique_ptr<PipeServerFacts> pipe_server_facts(HANDLE pipe);

}  // namespace kelu::docker
