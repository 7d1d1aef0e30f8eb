// The page command table, the application's commands and the dispatcher that runs them.
#include "lib.hpp"

#include <boost/asio/co_spawn.hpp>
#include <boost/asio/detached.hpp>

#include "api/account_commands.hpp"
#include "config.hpp"
#include "docker/containers/job_container_commands.hpp"
#include "docker/docker_manager.hpp"
#include "docker/images/docker_commands.hpp"
#include "packaged_app.hpp"
#include "security/sign_data.hpp"
#include "system_info/system_info_commands.hpp"
#include "system_info/system_overview_command.hpp"

namespace kelu {
namespace {

void answer(Responder& responder, Result<AnswerValue> result) {
  if (result) {
    responder.resolve(*result);
  } else {
    responder.reject(result.error());
  }
}

std::string failure_text(const std::string& command, const char* what) {
  return "Command " + command + " failed: " + what;
}

boost::asio::awaitable<void> run_async_command(AsyncCommand body, CommandInputs inputs) {
  std::optional<Result<AnswerValue>> result;
  try {
    result.emplace(co_await body(inputs));
  } catch (const std::exception& e) {
    result.emplace(fail(failure_text(inputs.command(), e.what())));
  } catch (...) {
    result.emplace(fail(failure_text(inputs.command(), "unknown error")));
  }
  answer(inputs.responder(), std::move(*result));
}

Result<AnswerValue> run_sync_command(const SyncCommand& body, CommandInputs& inputs) {
  try {
    return body(inputs);
  } catch (const std::exception& e) {
    return fail(failure_text(inputs.command(), e.what()));
  } catch (...) {
    return fail(failure_text(inputs.command(), "unknown error"));
  }
}

Result<AnswerValue> load_env_config_command(CommandInputs& in) {
  auto config = in.managed<EnvConfig>("envConfig");
  if (!config) return std::move(config).take_error();
  auto loaded = load_env_config(in.app(), **config);
  if (!loaded) return std::move(loaded).take_error();
  return AnswerValue(nullptr);
}

SyncCommand generate_signature_command(SigningKeys keys) {
  return [keys = std::move(keys)](CommandInputs& in) -> Result<AnswerValue> {
    auto config = in.managed<EnvConfig>("envConfig");
    if (!config) return std::move(config).take_error();
    auto service_type = in.required_text("serviceType");
    if (!service_type) return std::move(service_type).take_error();
    auto data = in.required_text("data");
    if (!data) return std::move(data).take_error();
    auto signature = generate_signature(keys, (*config)->ENV, *service_type, *data);
    if (!signature) return std::move(signature).take_error();
    return AnswerValue(std::move(*signature));
  };
}

}  // namespace

void CommandTable::add(std::string name, SyncCommand body) {
  bodies_.insert_or_assign(std::move(name), Body(std::move(body)));
}

void CommandTable::add(std::string name, AsyncCommand body) {
  bodies_.insert_or_assign(std::move(name), Body(std::move(body)));
}

const CommandTable::Body* CommandTable::find(std::string_view name) const {
  const auto it = bodies_.find(std::string(name));
  return it == bodies_.end() ? nullptr : &it->second;
}

CommandTable application_commands(const Settings& settings) {
  CommandTable table;
  table.add("check_is_msix", SyncCommand([](CommandInputs&) -> Result<AnswerValue> {
              return AnswerValue(check_is_msix());
            }));
  table.add("load_env_config", SyncCommand(load_env_config_command));
  table.add("generate_signature", generate_signature_command(settings.signing_keys));
  add_system_info_commands(table);
  add_account_commands(table, settings);
  docker::add_docker_commands(table);
  add_system_overview_command<docker::DockerManager>(table);
  docker::add_job_container_commands(table);
  return table;
}

Dispatcher::Dispatcher(CommandTable table, std::shared_ptr<const ManagedState> state,
                       CommandRuntime& runtime)
    : table_(std::move(table)), state_(std::move(state)), runtime_(runtime) {}

bool Dispatcher::dispatch_command(Request& request) {
  const CommandTable::Body* body = table_.find(request.command);
  if (body == nullptr) return false;

  CommandInputs inputs(std::move(request), state_);
  if (const auto* sync = std::get_if<SyncCommand>(body)) {
    answer(inputs.responder(), run_sync_command(*sync, inputs));
    return true;
  }
  boost::asio::co_spawn(runtime_.context(),
                        run_async_command(std::get<AsyncCommand>(*body), std::move(inputs)),
                        boost::asio::detached);
  return true;
}

}  // namespace kelu
