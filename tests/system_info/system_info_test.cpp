#include "system_info/system_info.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <limits>
#include <thread>

#include "support/command_call.hpp"
#include "system_info/system_overview_command.hpp"

namespace kelu {
namespace {

// A probe with set figures that notes overlapping refreshes.
struct FakeProbe : SystemProbe {
  MemoryFigures memory_figures;
  std::vector<ProcessorFigures> processor_figures;
  std::vector<std::string> interfaces;
  std::uint64_t disk_free = 0;
  std::chrono::milliseconds refresh_time{0};

  std::atomic<int> refreshing{0};
  std::atomic<bool> overlapped{false};
  std::atomic<int> refreshes{0};
  mutable std::string asked_location;

  void refresh_all() override {
    if (refreshing.fetch_add(1) > 0) overlapped = true;
    std::this_thread::sleep_for(refresh_time);
    ++refreshes;
    refreshing.fetch_sub(1);
  }
  MemoryFigures memory() const override { return memory_figures; }
  std::vector<ProcessorFigures> processors() const override { return processor_figures; }
  OsNames os_names() const override { return {"testos", "TestOS"}; }
  std::vector<std::string> network_interface_names() const override { return interfaces; }
  std::uint64_t docker_disk_free_bytes(std::string_view location) const override {
    asked_location = location;
    return disk_free;
  }
};

TEST(SystemOverviewTest, FiguresAndTheirJsonForm) {
  auto probe = std::make_unique<FakeProbe>();
  probe->memory_figures = {17179869184ull, 17179869184ull - 1536ull * 1048576};
  const float inf = std::numeric_limits<float>::infinity();
  probe->processor_figures = {{"CPU \"X\"", 3600, 0.1f},
                              {"CPU \"X\"", 16777217, std::numeric_limits<float>::quiet_NaN()},
                              {"CPU \"X\"", 0, inf}};
  probe->interfaces = {"Wi-Fi", "Npcap Loopback Adapter", "Ethernet"};
  probe->disk_free = 17179869184ull + 1;  // the 32-bit conversion rounds the extra byte away
  FakeProbe& fake = *probe;
  SystemInfo info(std::move(probe));
  EXPECT_EQ(fake.refreshes, 1);  // construction refreshes once more

  const SystemOverview overview = info.get_system_overview("D");
  EXPECT_EQ(fake.refreshes, 2);
  EXPECT_EQ(fake.asked_location, "D");
  EXPECT_EQ(system_overview_json(overview).dump(),
            R"({"total_ram":16384.0,"used_ram":1536.0,"os_name":"testos","system_name":"TestOS",)"
            R"("cpu_info":[{"name":"CPU \"X\"","frequency":3600.0,"usage":0.1},)"
            R"({"name":"CPU \"X\"","frequency":16777216.0,"usage":null},)"
            R"({"name":"CPU \"X\"","frequency":0.0,"usage":null}],)"
            R"("network_type":"Ethernet, Wi-Fi","free_disk_space":16384.0})");
}

TEST(SystemOverviewTest, UsedMemoryIsNeverNegative) {
  auto probe = std::make_unique<FakeProbe>();
  probe->memory_figures = {1048577, 2097152};  // more available than total
  SystemInfo info(std::move(probe));
  EXPECT_EQ(system_overview_json(info.get_system_overview("")).dump(),
            R"({"total_ram":1.000001,"used_ram":0.0,"os_name":"testos","system_name":"TestOS",)"
            R"("cpu_info":[],"network_type":"","free_disk_space":0.0})");
}

struct StandInDockerRecord {};

class OverviewCommandTest : public ::testing::Test {
 protected:
  Dispatcher dispatcher(OverviewPaths paths) {
    CommandTable table;
    add_system_overview_command<StandInDockerRecord>(table, std::move(paths));
    return Dispatcher(std::move(table), state, runtime);
  }
  static OverviewPaths home(Result<std::string> folder) {
    return {[folder] { return folder; },
            [](std::string_view h) { return "data of " + std::string(h); }};
  }

  std::shared_ptr<ManagedState> state = std::make_shared<ManagedState>();
  CommandRuntime runtime;
};

TEST_F(OverviewCommandTest, TakesItsRecordsInOrderThenTheHomeFolder) {
  auto probe = std::make_unique<FakeProbe>();
  FakeProbe& fake = *probe;
  auto d = dispatcher(home(std::string("/home/u")));
  EXPECT_EQ(testing::call_command(d, "get_system_overview"),
            "error: state not managed for field `systemInfo` on command `get_system_overview`; "
            "the record must be registered before the command is used");
  state->manage(std::make_shared<SystemInfo>(std::move(probe)));
  EXPECT_EQ(testing::call_command(d, "get_system_overview"),
            "error: state not managed for field `dockerManager` on command "
            "`get_system_overview`; the record must be registered before the command is used");
  state->manage(std::make_shared<StandInDockerRecord>());
  EXPECT_TRUE(testing::call_command(d, "get_system_overview").starts_with("{\"total_ram\":0.0,"));
  EXPECT_EQ(fake.asked_location, "data of /home/u");

  auto homeless = dispatcher(home(fail("unknown path")));
  EXPECT_EQ(testing::call_command(homeless, "get_system_overview"),
            "error: Failed to get home directory: unknown path");
}

TEST_F(OverviewCommandTest, OverviewsStartedTogetherRunOneAfterTheOther) {
  auto probe = std::make_unique<FakeProbe>();
  probe->refresh_time = std::chrono::milliseconds(30);
  FakeProbe& fake = *probe;
  state->manage(std::make_shared<SystemInfo>(std::move(probe)));
  state->manage(std::make_shared<StandInDockerRecord>());
  auto d = dispatcher(home(std::string("/home/u")));
  std::vector<std::future<std::string>> answers;
  for (int i = 0; i < 4; ++i) answers.push_back(testing::start_command(d, "get_system_overview"));
  for (auto& answer : answers) EXPECT_TRUE(answer.get().starts_with("{\"total_ram\""));
  EXPECT_EQ(fake.refreshes, 5);
  EXPECT_FALSE(fake.overlapped);
}

}  // namespace
}  // namespace kelu
