// Whether the server of the engine's named pipe may be trusted: whoever creates the pipe first
// answers as the engine, so the node talks only to a server that runs as its own user, as SYSTEM
// or as an administrator. The rule is pure; the facts come from the platform. Any thread.
#pragma once

#include <cstdint>
#include <string>

#include "result.hpp"

namespace kelu::docker {

// The account that a pipe's server runs as, as Windows tells it: the security identifier of
// the server process's token user ("S-1-5-…") and whether that token holds the Administrators
// group enabled. Where the token cannot be read (a service's, seen from a standard user), the
// pipe's owner stands for it, which no one can set to an account that is not theirs.
struct PipeServerAccount {
  std::uint32_t process_id = 0;
  std::string sid;
  bool administrator = false;
};

// What the system tells of a connected pipe's server and of this process. The Windows transport
// implements it over the connection; tests give their own. One thread at a time.
class PipeServerFacts {
 public:
  virtual ~PipeServerFacts() = default;
  virtual Result<PipeServerAccount> server_account() = 0;
  // The security identifier of this process's user.
  virtual Result<std::string> own_sid() = 0;
};

// Succeeds when the pipe's server runs as this process's user, as SYSTEM (or with the
// Administrators group as the pipe's owner) or as an administrator; otherwise, or when that
// cannot be told, fails with a text that says so, and the caller sends nothing. Any thread.
Result<void> check_pipe_server(PipeServerFacts& facts);

}  // namespace kelu::docker
