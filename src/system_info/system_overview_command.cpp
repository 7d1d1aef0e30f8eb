// The system overview command's platform paths and figures.
#include "system_info/system_overview_command.hpp"

#include "platform/home_folder.hpp"
#include "system_info/docker_data_location.hpp"

namespace kelu {

OverviewPaths platform_overview_paths() { return {home_folder, docker_data_location}; }

Result<AnswerValue> system_overview_answer(SystemInfo& info, const OverviewPaths& paths) {
  auto home = paths.home_folder();
  if (!home) return fail("Failed to get home directory: " + home.error());
  const std::string location = paths.docker_data_location(*home);
  return system_overview_json(info.get_system_overview(location));
}

namespace detail {
boost::asio::awaitable<Result<AnswerValue>> ready_answer(Result<AnswerValue> answer) {
  co_return answer;
}
}  // namespace detail

}  // namespace kelu
