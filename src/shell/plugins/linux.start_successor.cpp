// Starting the program's successor on Linux, spawned and watched through GLib.

#include <glib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <memory>

#include "shell/plugins/process_service.hpp"

namespace kelu {
namespace {

std::string how_it_ended(int status) {
  if (WIFEXITED(status)) return "exit code " + std::to_string(WEXITSTATUS(status));
  if (WIFSIGNALED(status)) return "signal " + std::to_string(WTERMSIG(status));
  return "wait status " + std::to_string(status);
}

}  // namespace

Result<std::int64_t> start_successor(const std::filesystem::path& executable,
                                     const std::vector<std::string>& arguments,
                                     std::function<void(std::string how)> ended) {
  if (executable.empty()) return fail("Cannot find the running executable");
  std::vector<std::string> argv = arguments.empty() ? std::vector<std::string>{{}} : arguments;
  argv[0] = executable.string();
  std::vector<gchar*> pointers;
  for (auto& argument : argv) pointers.push_back(argument.data());
  pointers.push_back(nullptr);
  GError* error = nullptr;
  GPid pid = 0;
  // No shell: the arguments go to the new process as they are. GLib closes every other
  // descriptor in the child. The successor leads a session of its own, so whatever ends this
  // process's group (its launcher, a terminal) does not end the successor with it.
  const GSpawnChildSetupFunc own_session = [](gpointer) { (void)setsid(); };
  if (!g_spawn_async(nullptr, pointers.data(), nullptr, G_SPAWN_DO_NOT_REAP_CHILD, own_session,
                     nullptr, &pid, &error)) {
    std::string text = std::string("Cannot start the application anew: ") + error->message;
    g_error_free(error);
    return fail(std::move(text));
  }
  using Ended = std::function<void(std::string)>;
  g_child_watch_add_full(
      G_PRIORITY_DEFAULT, pid,
      [](GPid child, gint status, gpointer data) {
        g_spawn_close_pid(child);
        (*static_cast<Ended*>(data))(how_it_ended(status));
      },
      new Ended(std::move(ended)), [](gpointer data) { delete static_cast<Ended*>(data); });
  return static_cast<std::int64_t>(pid);
}

}  // namespace kelu
