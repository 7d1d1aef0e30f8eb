// One running instance per user: the hand-over a later launch sends and the channel that
// carries it. The channel on the main thread only; the message functions are pure.

#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "result.hpp"

namespace kelu {

// What a later launch hands to the running instance.
struct Handover {
  std::string working_directory;
  std::vector<std::string> arguments;  // the executable first
};

// The largest hand-over body that either side accepts.
inline constexpr std::size_t max_handover_body = 64 * 1024;
// The length header in front of every body.
inline constexpr std::size_t handover_header_size = 4;

// The bytes of one hand-over: the body's length in 4 bytes, most significant first, then the
// body, the JSON object {"cwd", "args"}. Fails when the body would exceed max_handover_body.
// Pure function.
Result<std::string> encode_handover(const Handover& handover);

// The body length that a 4-byte header announces; fails when it is zero or exceeds
// max_handover_body. Pure function.
Result<std::size_t> handover_body_length(std::string_view header);

// The hand-over of a body; fails unless it is {"cwd": text, "args": [text, ...]} with at least
// the executable. Pure function.
Result<Handover> decode_handover(std::string_view body);

// The running instance's end of the hand-over channel: while it lives, the instance holds the
// folder's lock and listens on its socket.
//
// Thread contract: main thread only (the thread that iterates GLib's default main context).
class InstanceChannel {
 public:
  virtual ~InstanceChannel() = default;  // releases
  // Stops listening, removes the socket and gives up the lock, so that a new launch becomes the
  // running instance. Idempotent.
  virtual void release() = 0;
  // Passes the instance on to the process `successor` (this program, started anew): its claim
  // is answered "ending" instead of being handed over, `taken` runs and the channel is released,
  // so that the successor's claim, tried again, takes the lock. Until then, and for other
  // launches, the channel works as before. A later call replaces the successor; a `successor` of
  // 0 keeps the instance here.
  virtual void pass_to(std::int64_t successor, std::function<void()> taken) = 0;
};

// The outcome of a launch's claim on the instance folder.
struct InstanceClaim {
  // Set in the running instance; empty when the launch was handed to the running instance or
  // the running instance does not answer.
  std::unique_ptr<InstanceChannel> channel;
  // Why the launch could not be handed over although another launch holds the lock (it does not
  // listen, or does not take the hand-over, within the patience); empty otherwise.
  std::optional<std::string> silent_holder;
};

// Claims the running instance for this user in `folder` (created private to the user; an
// existing folder must be the user's and closed to everybody else).
//
// The first launch becomes the running instance: it listens, and for each later launch whose
// peer process runs as `user` and whose message is well-formed it calls `on_handover` on the
// main thread (from GLib's default main context). Other connections are closed unanswered.
// A later launch hands `launch` to the running instance, waits for its receipt and answers an
// empty claim; a running instance that holds the lock but does not take the hand-over within a
// few seconds gives a claim with `silent_holder`. Fails when the folder is unusable. Main
// thread.
Result<InstanceClaim> claim_instance(const std::filesystem::path& folder, const Handover& launch,
                                     std::uint32_t user, std::function<void(Handover)> on_handover);

// The folder of the instance channel of the application `identifier`: inside the user's runtime
// folder (or, without one, the user's cache folder). Any thread.
std::filesystem::path instance_folder(std::string_view identifier);

// The user the process runs as. Any thread.
std::uint32_t current_user();

}  // namespace kelu
