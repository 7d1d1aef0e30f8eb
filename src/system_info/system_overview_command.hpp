// The system overview page command. Registered while the table is built; the body runs on the
// command runtime.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "lib.hpp"
#include "result.hpp"
#include "system_info/system_info.hpp"

namespace kelu {

// Registration runs while the table is built; the command body runs on a command runtime
// worker and serialises with other overviews on the SystemInfo lock.

// Where the overview finds the user's home folder and, from it, Docker's data location.
struct OverviewPaths {
  std::function<Result<std::string>()> home_folder;
  std::function<std::string(std::string_view home)> docker_data_location;
};

// The running platform's home folder and Docker data location.
OverviewPaths platform_overview_paths();

// The body of get_system_overview once its records are taken: the overview as JSON, or
// "Failed to get home directory: {e}". Blocks for the probe's reads.
Result<AnswerValue> system_overview_answer(SystemInfo& info, const OverviewPaths& paths);

namespace detail {
boost::asio::awaitable<Result<AnswerValue>> ready_answer(Result<AnswerValue> answer);
}  // namespace detail

// Registers the asynchronous command get_system_overview. It takes the managed SystemInfo under
// "systemInfo" and then the managed Docker client record (of type DockerRecord) under
// "dockerManager", which it needs only to be registered.
template <typename DockerRecord>
void add_system_overview_command(CommandTable& table,
                                 OverviewPaths paths = platform_overview_paths()) {
  table.add("get_system_overview", AsyncCommand([paths = std::move(paths)](CommandInputs& in) {
              auto info = in.managed<SystemInfo>("systemInfo");
              if (!info) return detail::ready_answer(std::move(info).take_error());
              auto docker = in.managed<DockerRecord>("dockerManager");
              if (!docker) return detail::ready_answer(std::move(docker).take_error());
              return detail::ready_answer(system_overview_answer(**info, paths));
            }));
}

}  // namespace kelu
