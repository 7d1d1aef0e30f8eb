// Starting the program's successor on Linux, spawned through GLib.

#include <glib.h>
#include <unistd.h>

#include "shell/plugins/process_service.hpp"

namespace kelu {

Result<void> start_successor(const std::filesystem::path& executable,
                             const std::vector<std::string>& arguments) {
  if (executable.empty()) return fail("Cannot find the running executable");
  std::vector<std::string> argv = arguments.empty() ? std::vector<std::string>{{}} : arguments;
  argv[0] = executable.string();
  std::vector<gchar*> pointers;
  for (auto& argument : argv) pointers.push_back(argument.data());
  pointers.push_back(nullptr);
  GError* error = nullptr;
  // No shell: the arguments go to the new process as they are. GLib closes every other
  // descriptor in the child. The successor leads a session of its own, so whatever ends this
  // process's group (its launcher, a terminal) does not end the successor with it.
  const GSpawnChildSetupFunc own_session = [](gpointer) { (void)setsid(); };
  if (!g_spawn_async(nullptr, pointers.data(), nullptr, G_SPAWN_DEFAULT, own_session, nullptr,
                     nullptr, &error)) {
    std::string text = std::string("Cannot start the application anew: ") + error->message;
    g_error_free(error);
    return fail(std::move(text));
  }
  return {};
}

}  // namespace kelu
