// The application's assembly: every plug-in service, the managed records and the page
// commands, in the order the shell registers them.

#include "start/run.hpp"

#include <pthread.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <optional>

#include "lib.hpp"
#include "managed_records.hpp"
#include "packaged_app.hpp"
#include "shell/default_action_service.hpp"
#include "shell/instance/deep_link_service.hpp"
#include "shell/instance/single_instance_service.hpp"
#include "shell/plugins/autostart_service.hpp"
#include "shell/plugins/dialog_service.hpp"
#include "shell/plugins/opener_service.hpp"
#include "shell/plugins/os_service.hpp"
#include "shell/plugins/process_service.hpp"
#include "shell/plugins/secure_store_service.hpp"
#include "shell/resource_table.hpp"
#include "shell/tray/gtk.tray.hpp"
#include "shell/tray/image_service.hpp"
#include "shell/tray/menu_service.hpp"
#include "shell/tray/resources_service.hpp"
#include "shell/update/update_manifest.hpp"
#include "shell/update/updater_service.hpp"

namespace kelu {
namespace {

constexpr std::size_t context_stack_size = 8 * 1024 * 1024;

struct ContextJob {
  std::function<AppContext()> make;
  std::optional<AppContext> context;
};

void* build_context(void* job_pointer) {
  auto* job = static_cast<ContextJob*>(job_pointer);
  try {
    job->context.emplace(job->make());
  } catch (...) {
    static constexpr char line[] = "the generated application context panicked during creation\n";
    (void)!write(STDERR_FILENO, line, sizeof line - 1);
    _exit(101);
  }
  return nullptr;
}

// This launch's hand-over, should another instance be running.
Handover launch_handover(const LaunchOptions& options) {
  std::error_code error;
  const auto folder = std::filesystem::current_path(error);
  return {error ? std::string() : folder.string(), options.arguments};
}

}  // namespace

LaunchOptions parse_launch_options(const std::vector<std::string>& arguments) {
  LaunchOptions options;
  options.arguments = arguments;
  options.automation = arguments.size() > 1 && std::find(arguments.begin() + 1, arguments.end(),
                                                         "--automation") != arguments.end();
  return options;
}

Result<AppContext> build_context_on_large_stack(std::function<AppContext()> make) {
  ContextJob job{std::move(make), std::nullopt};
  pthread_attr_t attributes;
  pthread_attr_init(&attributes);
  int error = pthread_attr_setstacksize(&attributes, context_stack_size);
  pthread_t thread{};
  if (error == 0) error = pthread_create(&thread, &attributes, build_context, &job);
  pthread_attr_destroy(&attributes);
  if (error != 0) {
    return fail(std::string("unable to create thread with 8MiB stack: ") + std::strerror(error));
  }
  pthread_join(thread, nullptr);
  return std::move(*job.context);
}

Result<int> run(const Settings& settings, const LaunchOptions& options) {
  AppBuilder builder;

  // Plug-in services register here, in this order: single instance, default-action
  // suppression, self-update (only when check_is_msix() answers false), deep link, dialogs,
  // process control, operating-system facts, URL opening, autostart; then the secure store and
  // the shell's own services for the page's tray icon and the native objects it holds.
  auto deep_links = std::make_shared<DeepLinkService>();
  auto instance = std::make_shared<SingleInstanceService>(
      launch_handover(options), [deep_links](PluginHost& host, const Handover& handover) {
        deep_links->forward(handover.arguments);
        single_instance_callback(host, handover.arguments, handover.working_directory);
      });
  builder.plugin("single-instance", instance);
  builder.plugin("prevent-default", std::make_shared<DefaultActionService>(all_default_actions));
  const auto resources = std::make_shared<ResourceTable>();
  const auto executable = running_executable_path().value_or(std::filesystem::path());
  if (!check_is_msix()) {
    builder.plugin("updater", std::make_shared<UpdaterService>(
                                  UpdaterService::Options{std::string(update_platform_key()),
                                                          executable, std::nullopt},
                                  resources));
  }
  builder.plugin("deep-link", deep_links);
  builder.plugin("dialog", std::make_shared<DialogService>());
  builder.plugin("process",
                 std::make_shared<ProcessService>(
                     executable, options.arguments,
                     InstanceSuccession{[instance](std::int64_t pid, std::function<void()> taken) {
                                          return instance->pass_to(pid, std::move(taken));
                                        },
                                        [instance] { instance->keep(); }}));
  builder.plugin("os", std::make_shared<OsService>(running_os_facts()));
  builder.plugin("opener", std::make_shared<OpenerService>());
  builder.plugin("autostart", std::make_shared<AutostartService>(executable));
  builder.plugin("secure-store", std::make_shared<SecureStoreService>());
  builder.plugin("tray", std::make_shared<TrayService>(resources, appindicator_tray_factory()));
  builder.plugin("menu", std::make_shared<MenuService>(resources));
  builder.plugin("image", std::make_shared<ImageService>(resources));
  builder.plugin("resources", std::make_shared<ResourcesService>(resources));

  auto state = std::make_shared<ManagedState>();
  if (auto registered = register_managed_records(*state, settings); !registered) {
    return std::move(registered).take_error();
  }
  builder.manage(std::move(state)).commands(application_commands(settings));

  auto context = build_context_on_large_stack(
      [&settings] { return create_app_context(settings.update, application_assets()); });
  if (!context) return std::move(context).take_error();

  auto app = std::move(builder).build(std::move(*context), options);
  if (!app) return std::move(app).take_error();
  return (*app)->run();
}

}  // namespace kelu
