// The monitoring of a job container and the rules it writes its page log by. Coroutines on any
// executor; the pure functions on any thread.
#pragma once

#include <utility>  // boost 1.74 awaitable.hpp uses std::exchange without it

#include <boost/asio/awaitable.hpp>
#include <chrono>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

#include "app_handle.hpp"
#include "docker/docker_manager.hpp"
#include "docker/engine/engine_client.hpp"
#include "result.hpp"

namespace kelu::docker {

// A duration as the monitoring's page log writes it: a decimal number of the largest unit that
// fits (s, ms, µs, ns) with the unit's symbol right behind it, the fraction down to the
// nanosecond without trailing zeros: 600s, 1.5s, 12.345678ms, 0ns. Pure; any thread.
std::string format_duration(std::chrono::nanoseconds duration);

// Whether an output line carries the job's result: it contains "output", "status" and
// "success" somewhere, case-sensitive. Pure; any thread.
bool is_success_line(std::string_view line);

// What the monitoring reads of an inspected container's `State`.
struct ContainerState {
  bool running = false;         // absent: false
  std::string status = "dead";  // absent: "dead"
  std::int64_t exit_code = 0;   // absent: 0
};

// The `State` of an inspection answer; nullopt when the answer has none. An answer of another
// shape fails with the undecodable-answer text. Pure; any thread.
Result<std::optional<ContainerState>> read_container_state(const nlohmann::json& inspection);

// Watches one attached job container and yields its result line, or an empty text when the
// output has ended and everything the container wrote has been read, the container is no
// longer running (what it wrote before it stopped is still read, until the output ends or stays
// quiet for a status tick) or cannot be inspected, it has written nothing for longer than the
// inactivity limit, or the overall deadline passes. When the output ends or breaks (a cut
// engine connection, say) it reads on from the engine's log of the container, from the byte
// after the last one it handled: while the container runs, and once more after it stopped.
// Every step of the loop and every non-empty output line goes to the page log. Output lines are
// cut at their line feeds per stream (a line written in pieces is carried over until its line
// feed, or until it reaches LineSplitter::kLongestLine); the unfinished lines are examined at
// every ending but the result line. The limits are the manager's monitor_limits(). When the
// run of `watch` is let go (its page is gone) the monitoring ends at once, pushes nothing more
// and yields an empty text.
//
// Thread contract: run it as a task of its own on a strand (it starts the output's reads on
// the same executor); it owns everything it is given but `watch`, the run's, which must outlive
// it, and never stops or removes the container.
boost::asio::awaitable<std::string> container_monitoring_task(
    std::shared_ptr<AppHandle> app, DockerManager manager, std::string container_id,
    std::unique_ptr<EngineStream> output, const MonitoredContainers::Watch& watch);

}  // namespace kelu::docker
