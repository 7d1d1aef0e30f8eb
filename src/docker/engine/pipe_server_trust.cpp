// The trust rule for the engine pipe's server.
#include "docker/engine/pipe_server_trust.hpp"

namespace kelu::docker {
namespace {

constexpr std::string_view kLocalSystem = "S-1-5-18";
constexpr std::string_view kAdministrators = "S-1-5-32-544";

}  // namespace

Result<void> check_pipe_server(PipeServerFacts& facts) {
  const auto server = facts.server_account();
  if (!server) return fail("cannot tell who serves the pipe: " + server.error());
  const auto own = facts.own_sid();
  if (!own) return fail("cannot tell who this process runs as: " + own.error());
  if (server->sid == *own || server->sid == kLocalSystem || server->sid == kAdministrators ||
      server->administrator) {
    return {};
  }
  return fail("the pipe's server (process " + std::to_string(server->process_id) + ") runs as " +
              server->sid +
              ", which is neither this user, SYSTEM nor an administrator; nothing was sent to it");
}

}  // namespace kelu::docker
