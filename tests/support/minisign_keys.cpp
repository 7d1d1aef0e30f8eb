#include "support/minisign_keys.hpp"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <fstream>
#include <sstream>
#include <stdexcept>
#include <vector>

extern char** environ;

namespace kelu::testing {
namespace {

// Runs `minisign` with `arguments` (no shell) and fails the test set-up when it fails.
void run_minisign(std::vector<std::string> arguments) {
  arguments.insert(arguments.begin(), "minisign");
  std::vector<char*> argv;
  for (auto& a : arguments) argv.push_back(a.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  pid_t pid = 0;
  const int spawned = posix_spawnp(&pid, "minisign", &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) throw std::runtime_error("cannot start minisign (is it installed?)");
  int status = 0;
  waitpid(pid, &status, 0);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    throw std::runtime_error("minisign " + arguments[1] + " failed");
  }
}

}  // namespace

std::string read_file_text(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

MinisignKeys::MinisignKeys() {
  std::string pattern = (std::filesystem::temp_directory_path() / "kelu-minisign-XXXXXX").string();
  if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  dir_ = pattern;
  run_minisign({"-G", "-W", "-p", (dir_ / "key.pub").string(), "-s", (dir_ / "key.sec").string()});
}

MinisignKeys::~MinisignKeys() {
  std::error_code ignored;
  std::filesystem::remove_all(dir_, ignored);
}

std::string MinisignKeys::public_key_file() const { return read_file_text(dir_ / "key.pub"); }

std::string MinisignKeys::sign(const std::string& bytes, bool legacy,
                               const std::string& trusted_comment) const {
  const auto message = dir_ / "message";
  const auto signature = dir_ / "message.minisig";
  std::ofstream(message, std::ios::binary | std::ios::trunc) << bytes;
  std::vector<std::string> arguments = {"-S",
                                        "-s",
                                        (dir_ / "key.sec").string(),
                                        "-m",
                                        message.string(),
                                        "-x",
                                        signature.string(),
                                        "-t",
                                        trusted_comment};
  if (legacy) arguments.insert(arguments.begin() + 1, "-l");
  run_minisign(arguments);
  return read_file_text(signature);
}

}  // namespace kelu::testing
