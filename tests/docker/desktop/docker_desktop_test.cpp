#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>

#include "docker/desktop/docker_desktop_settings.hpp"
#include "docker/desktop/docker_desktop_start.hpp"
#include "docker/desktop/linux.docker_desktop.hpp"
#include "docker/desktop/registry_docker_desktop.hpp"
#include "docker/docker_command_fixture.hpp"
#include "support/run_awaitable.hpp"
#include "support/stand_in_engine.hpp"

namespace kelu::docker {
namespace {

namespace fs = std::filesystem;
using kelu::testing::StandInEngine;

std::string read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

void write_file(const fs::path& path, const std::string& text) {
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << text;
}

// A home folder of its own for each test.
class HomeFolder {
 public:
  HomeFolder() {
    char pattern[] = "/tmp/kelu-home-XXXXXX";
    path = mkdtemp(pattern);
  }
  ~HomeFolder() { fs::remove_all(path); }
  fs::path settings(const char* name) const { return path / ".docker/desktop" / name; }
  fs::path path;
};

TEST(DockerSettingsEditTest, SetsTheSwitchAndRewritesTheFileSortedAndPretty) {
  HomeFolder home;
  const struct {
    std::string before;
    std::string after;
  } cases[] = {
      {R"({"b":1,"a":2})", "{\n  \"a\": 2,\n  \"b\": 1,\n  \"openUIOnStartupDisabled\": true\n}"},
      {R"({"openUIOnStartupDisabled":false,"x":{},"y":[]})",
       "{\n  \"openUIOnStartupDisabled\": true,\n  \"x\": {},\n  \"y\": []\n}"},
      {R"({"openUIOnStartupDisabled":"true"})", "{\n  \"openUIOnStartupDisabled\": true\n}"},
      {"{\"openUIOnStartupDisabled\": true, \"Z\": 1.5}",
       "{\n  \"Z\": 1.5,\n  \"openUIOnStartupDisabled\": true\n}"},
  };
  const fs::path file = home.settings("settings.json");
  for (const auto& c : cases) {
    write_file(file, c.before);
    chmod(file.c_str(), 0600);
    EXPECT_TRUE(configure_docker_settings(file.string()).ok()) << c.before;
    EXPECT_EQ(read_file(file), c.after) << c.before;
    EXPECT_EQ(fs::status(file).permissions(), fs::perms::owner_read | fs::perms::owner_write);
  }
  EXPECT_EQ(std::distance(fs::directory_iterator(file.parent_path()), fs::directory_iterator()),
            1);  // no temporary file left behind
}

TEST(DockerSettingsEditTest, OddFilesAreLeftUntouched) {
  HomeFolder home;
  const fs::path file = home.settings("settings.json");
  for (const std::string odd :
       {"[1,2]", "\xEF\xBB\xBF{\"a\":1}", "{\"a\":", "{\"a\":\"\xFF\"}", "not json", ""}) {
    write_file(file, odd);
    EXPECT_FALSE(configure_docker_settings(file.string()).ok()) << odd;
    EXPECT_EQ(read_file(file), odd);
  }
  fs::remove(file);
  write_file(home.path / "elsewhere.json", "{}");
  fs::create_symlink(home.path / "elsewhere.json", file);
  EXPECT_FALSE(configure_docker_settings(file.string()).ok());
  EXPECT_EQ(read_file(home.path / "elsewhere.json"), "{}");
  EXPECT_TRUE(fs::is_symlink(file));

  const fs::path missing = home.settings("settings-store.json");
  EXPECT_FALSE(configure_docker_settings(missing.string()).ok());
  EXPECT_FALSE(fs::exists(missing));  // no file is created
}

TEST(LinuxDockerDesktopTest, StartsOnlyThroughDockerDesktopsUserService) {
  HomeFolder home;
  const std::string unit = (home.path / "docker-desktop.service").string();
  const std::string engine = (home.path / "dockerd").string();
  const struct {
    bool unit;
    bool engine;
    std::vector<std::string> command;
    bool installed;
    std::string started;
  } cases[] = {
      {false, false, {"true"}, false, "Docker Desktop not found in registry"},
      {false, true, {"true"}, true, "Docker Desktop not found in registry"},
      {true, false, {"true"}, true, ""},
      {true,
       false,
       {"/nonexistent/systemctl"},
       true,
       "Failed to start Docker: No such file or directory (os error 2)"},
      {true, false, {"false"}, true, "Failed to start Docker: false ended with status 1"},
  };
  for (const auto& c : cases) {
    fs::remove(unit);
    fs::remove(engine);
    if (c.unit) write_file(unit, "[Unit]\n");
    if (c.engine) write_file(engine, "");
    const auto desktop = linux_docker_desktop({{unit}, {engine}, c.command});
    EXPECT_EQ(desktop->installed(), c.installed) << c.command[0];
    const auto started = desktop->start();
    EXPECT_EQ(started ? "" : started.error(), c.started) << c.command[0];
  }
}

// Registry and process creation fakes for the Windows rules: a registry whose only key is the
// uninstall key, holding at most the install location.
struct FakeRegistry : RegistryReader {
  std::optional<RegistryValue> location;
  std::unique_ptr<RegistryKey> open_local_machine_key(std::string_view path) override {
    if (path != kDockerDesktopUninstallKey) return nullptr;
    return std::make_unique<Key>(location);
  }
  struct Key : RegistryKey {
    explicit Key(std::optional<RegistryValue> v) : value(std::move(v)) {}
    std::optional<RegistryValue> query_value(std::string_view name) override {
      return name == "InstallLocation" ? value : std::nullopt;
    }
    std::optional<RegistryValue> value;
  };
};
struct FakeStarter : ProcessStarter {
  mutable std::vector<std::string> started;
  std::optional<std::string> failure;
  Result<void> start(const std::string& program) const override {
    started.push_back(program);
    if (failure) return fail(*failure);
    return {};
  }
};

TEST(RegistryDockerDesktopTest, ProgramFileJoinsTheLocation) {
  EXPECT_EQ(docker_desktop_program("C:\\Docker"), "C:\\Docker\\Docker Desktop.exe");
  EXPECT_EQ(docker_desktop_program("C:\\Docker\\"), "C:\\Docker\\Docker Desktop.exe");
  EXPECT_EQ(docker_desktop_program(""), "Docker Desktop.exe");
}

TEST(RegistryDockerDesktopTest, TheUninstallKeyTellsWhetherAndWhereItIsInstalled) {
  using Type = RegistryValue::Type;
  auto registry = std::make_shared<FakeRegistry>();
  auto starter = std::make_shared<FakeStarter>();
  const auto desktop = registry_docker_desktop(registry, starter);
  EXPECT_FALSE(desktop->installed());
  EXPECT_EQ(desktop->start().error(), "Docker Desktop not found in registry");

  registry->location = RegistryValue{Type::other, u"\x2a"};  // stored as a number
  EXPECT_FALSE(desktop->installed());
  registry->location = RegistryValue{Type::string, u""};
  EXPECT_TRUE(desktop->installed());  // an empty location counts

  registry->location = RegistryValue{Type::expandable_string, u"C:\\Docker"};
  EXPECT_TRUE(desktop->start().ok());
  starter->failure = "The system cannot find the file specified. (os error 2)";
  EXPECT_EQ(desktop->start().error(),
            "Failed to start Docker: The system cannot find the file specified. (os error 2)");
  EXPECT_EQ(starter->started, (std::vector<std::string>{"C:\\Docker\\Docker Desktop.exe",
                                                        "C:\\Docker\\Docker Desktop.exe"}));
}

// The whole sequence against a stand-in engine, with Linux desktop places of the test's own.
class ConfigAndStartTest : public testing::DockerCommandFixture {
 protected:
  std::vector<std::string> log_lines() {
    constexpr std::string_view hook = "handleDockerLogs && handleDockerLogs(";
    std::vector<std::string> lines;
    for (const std::string& script : scripts()) {
      lines.push_back(
          nlohmann::json::parse(script.substr(hook.size(), script.size() - hook.size() - 1)));
    }
    return lines;
  }

  std::string run(const std::string& engine_address, const DockerDesktop& desktop,
                  Result<std::string> home) {
    EngineClientSettings settings;
    settings.address = engine_address;
    auto manager = DockerManager::create(settings);
    auto done = kelu::testing::run_awaitable(
        runtime.context(), config_and_start(app, *manager, desktop, std::move(home)));
    return done ? "null" : "error: " + done.error();
  }

  StandInEngine engine;
  HomeFolder home;
};

TEST_F(ConfigAndStartTest, ARunningEngineNeedsNoStartAndTheSettingsAreEdited) {
  engine.answer_with({StandInEngine::reply(200, "OK", "text/plain")});
  write_file(home.settings("settings.json"), R"({"b":1,"a":2})");
  write_file(home.settings("settings-store.json"), R"({"b":1})");
  const auto desktop = linux_docker_desktop({{}, {}, {"false"}});
  EXPECT_EQ(run(engine.address(), *desktop, home.path.string()), "null");
  EXPECT_EQ(log_lines(), (std::vector<std::string>{"[Docker] Configuring and starting Docker...",
                                                   "[Docker] Docker is running: true"}));
  EXPECT_EQ(read_file(home.settings("settings.json")),
            "{\n  \"a\": 2,\n  \"b\": 1,\n  \"openUIOnStartupDisabled\": true\n}");
  EXPECT_EQ(read_file(home.settings("settings-store.json")), R"({"b":1})");
}

TEST_F(ConfigAndStartTest, AStoppedEngineIsStartedOrTheFailureIsPushedAndAnswered) {
  const std::string nowhere = engine.address() + ".none";
  const std::string unit = (home.path / "docker-desktop.service").string();
  write_file(unit, "[Unit]\n");
  const std::vector<std::string> first = {"[Docker] Configuring and starting Docker...",
                                          "[Docker] Docker is running: false",
                                          "[Docker] Starting Docker..."};
  const struct {
    LinuxDesktopPlaces places;
    std::string answer;
    std::string last_line;
  } cases[] = {
      {{{unit}, {}, {"true"}}, "null", "[Docker] Docker started successfully."},
      {{{}, {}, {"true"}},
       "error: [Docker] Failed to start Docker: Docker Desktop not found in registry",
       ""},
      {{{unit}, {}, {"/nonexistent/systemctl"}},
       "error: [Docker] Failed to start Docker: Failed to start Docker: No such file or directory "
       "(os error 2)",
       ""},
  };
  std::size_t seen = 0;
  for (const auto& c : cases) {
    const auto desktop = linux_docker_desktop(c.places);
    EXPECT_EQ(run(nowhere, *desktop, home.path.string()), c.answer);
    std::vector<std::string> expected = first;
    expected.push_back(c.last_line.empty() ? c.answer.substr(7) : c.last_line);
    const auto lines = log_lines();
    EXPECT_EQ(std::vector<std::string>(lines.begin() + seen, lines.end()), expected);
    seen = lines.size();
  }
  EXPECT_FALSE(fs::exists(home.settings("settings-store.json")));  // neither file: none made
}

TEST_F(ConfigAndStartTest, WithoutAHomeFolderItStopsAfterTheFirstLine) {
  const auto desktop = linux_docker_desktop({{}, {}, {"true"}});
  EXPECT_EQ(run(engine.address(), *desktop, fail("unknown path")),
            "error: Failed to get home directory: unknown path");
  EXPECT_EQ(log_lines(), std::vector<std::string>{"[Docker] Configuring and starting Docker..."});
  EXPECT_TRUE(engine.requests().empty());
}

}  // namespace
}  // namespace kelu::docker
