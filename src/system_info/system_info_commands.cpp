// The GPU list and device identifier page commands.
#include "system_info/system_info_commands.hpp"

#include <boost/asio/co_spawn.hpp>
#include <boost/asio/thread_pool.hpp>
#include <boost/asio/use_awaitable.hpp>

#include "system_info/device_uuid.hpp"
#include "system_info/gpu_info.hpp"

namespace kelu {
namespace {

boost::asio::awaitable<AnswerValue> gpu_listing() { co_return gpu_list_json(get_all_gpu_info()); }

boost::asio::awaitable<Result<AnswerValue>> listed_on(
    boost::asio::thread_pool::executor_type where) {
  co_return co_await boost::asio::co_spawn(where, gpu_listing(), boost::asio::use_awaitable);
}

Result<AnswerValue> device_uuid_command(CommandInputs&) {
  auto uuid = get_device_uuid();
  if (!uuid) return std::move(uuid).take_error();
  return AnswerValue(std::move(*uuid));
}

}  // namespace

void add_system_info_commands(CommandTable& table) {
  auto gpu_thread = std::make_shared<boost::asio::thread_pool>(1);
  table.add("get_all_gpu_info", AsyncCommand([gpu_thread](CommandInputs&) {
              return listed_on(gpu_thread->get_executor());
            }));
  table.add("get_device_uuid", SyncCommand(device_uuid_command));
}

}  // namespace kelu
