#include "system_info/device_uuid.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <regex>

#include "platform/read_text_file.hpp"
#include "support/command_call.hpp"
#include "support/test_folder.hpp"
#include "system_info/system_info_commands.hpp"

namespace kelu {
namespace {

namespace fs = std::filesystem;
using Type = RegistryValue::Type;

// A registry of keys holding values; a key that is not listed cannot be opened.
class FakeRegistry : public RegistryReader {
 public:
  using Values = std::map<std::string, RegistryValue>;
  std::map<std::string, Values> keys;
  std::vector<std::string> opened;

  std::unique_ptr<RegistryKey> open_local_machine_key(std::string_view path) override {
    opened.emplace_back(path);
    const auto it = keys.find(std::string(path));
    if (it == keys.end()) return nullptr;
    return std::make_unique<Key>(it->second);
  }

 private:
  struct Key : RegistryKey {
    explicit Key(const Values& v) : values(v) {}
    std::optional<RegistryValue> query_value(std::string_view name) override {
      const auto it = values.find(std::string(name));
      if (it == values.end()) return std::nullopt;
      return it->second;
    }
    const Values& values;
  };
};

const std::string kCryptography = "Software\\Microsoft\\Cryptography";
const std::string kCurrentVersion = "Software\\Microsoft\\Windows\\CurrentVersion";

TEST(DeviceUuidTest, RegistryKeyAndValueFallbacks) {
  const RegistryValue guid{Type::string, u"3f2504e0-4f89-11d3-9a0c-0305e82c3301"};
  const RegistryValue product{Type::string, u"00330-80000-00000-AA123"};
  const RegistryValue version_guid{Type::string, u"from CurrentVersion"};
  const RegistryValue number{Type::other, u"\x2a"};
  const struct {
    const char* label;
    std::map<std::string, FakeRegistry::Values> keys;
    std::string answer;
  } cases[] = {
      {"machine GUID as stored",
       {{kCryptography,
         {{"MachineGuid", {Type::string, std::u16string(u" Mixed-Case GUID \0\0", 19)}}}}},
       "\" Mixed-Case GUID \""},
      {"two strings of a multi-string",
       {{kCryptography, {{"MachineGuid", {Type::multi_string, std::u16string(u"a\0b\0\0", 5)}}}}},
       "\"a\\nb\""},
      {"expandable string not expanded",
       {{kCryptography, {{"MachineGuid", {Type::expandable_string, u"%SystemRoot%"}}}}},
       "\"%SystemRoot%\""},
      {"product id when no machine GUID",
       {{kCryptography, {{"ProductId", product}}}},
       "\"00330-80000-00000-AA123\""},
      {"product id when the machine GUID is a number",
       {{kCryptography, {{"MachineGuid", number}, {"ProductId", product}}}},
       "\"00330-80000-00000-AA123\""},
      {"values of the open key only",
       {{kCryptography, {{"ProductId", number}}}, {kCurrentVersion, {{"MachineGuid", guid}}}},
       "error: Failed to read device identifier: no MachineGuid or ProductId text in the "
       "registry"},
      {"current version key when cryptography cannot be opened",
       {{kCurrentVersion, {{"MachineGuid", version_guid}}}},
       "\"from CurrentVersion\""},
      {"no key", {}, "error: Failed to read device identifier: the registry key cannot be opened"},
      {"unpaired surrogates replaced",
       {{kCryptography, {{"MachineGuid", {Type::string, std::u16string(u"x\xD800y\xDC00z")}}}}},
       "\"x\xEF\xBF\xBDy\xEF\xBF\xBDz\""},
      {"paired surrogates kept",
       {{kCryptography, {{"MachineGuid", {Type::string, u"\U0001F433"}}}}},
       "\"\xF0\x9F\x90\xB3\""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    FakeRegistry registry;
    registry.keys = c.keys;
    const auto uuid = device_uuid_from_registry(registry);
    EXPECT_EQ(uuid ? AnswerValue(*uuid).dump() : "error: " + uuid.error(), c.answer);
    // The second key is tried only when the first cannot be opened.
    EXPECT_EQ(registry.opened.front(), kCryptography);
    EXPECT_EQ(registry.opened.size(), c.keys.contains(kCryptography) ? 1u : 2u);
  }
}

TEST(DeviceUuidTest, RegistryTextDecodesByTheValueType) {
  using namespace std::string_literals;
  const struct {
    RegistryValue value;
    std::optional<std::string> text;
  } cases[] = {
      {{Type::string, u"C:\\Program Files\\Docker\0\0"s}, "C:\\Program Files\\Docker"},
      {{Type::string, u"a\0b\0"s}, "a\0b"s},  // NULs inside a string stay
      {{Type::expandable_string, u"%ProgramFiles%\\D\u00fcx"s}, "%ProgramFiles%\\D\xC3\xBCx"},
      {{Type::multi_string, u"a\0b\0\0"s}, "a\nb"},
      {{Type::multi_string, u"\0\0"s}, ""},
      {{Type::string, u"\xD83D\xDE00 \xD800!"s}, "\xF0\x9F\x98\x80 \xEF\xBF\xBD!"},
      {{Type::other, u"a"}, std::nullopt},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(registry_text(c.value), c.text) << c.text.value_or("(none)");
  }
}

class MachineIdTest : public ::testing::Test {
 protected:
  void SetUp() override {
    root = test_folder("machine-id");
    fs::remove_all(root);
    fs::create_directories(root);
  }
  void TearDown() override { fs::remove_all(root); }
  std::string file(const std::string& name, const std::string& text) const {
    std::ofstream(root / name, std::ios::binary) << text;
    return (root / name).string();
  }

  fs::path root;
};

TEST_F(MachineIdTest, DerivedGuidIsStableShapedAndNotTheMachineId) {
  const std::string id = "3d1219c7c4c5404aaa1f6d2a48adfda4";
  const std::string first = file("first", id + "\n");
  const std::string missing = (root / "missing").string();
  const auto uuid = device_uuid_from_machine_id({first});
  ASSERT_TRUE(uuid.ok()) << uuid.error();
  EXPECT_TRUE(std::regex_match(
      *uuid, std::regex("[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}")))
      << *uuid;
  std::string bare = *uuid;
  std::erase(bare, '-');
  EXPECT_NE(bare, id);
  EXPECT_EQ(bare.find(id.substr(0, 8)), std::string::npos);

  // Same machine id, same answer; the fallback file is read when the first is not usable.
  EXPECT_EQ(device_uuid_from_machine_id({first}).value(), *uuid);
  EXPECT_EQ(device_uuid_from_machine_id({missing, first}).value(), *uuid);
  EXPECT_EQ(device_uuid_from_machine_id({file("early", "uninitialized\n"), first}).value(), *uuid);
  EXPECT_NE(
      device_uuid_from_machine_id({file("other", "0123456789abcdef0123456789abcdef")}).value(),
      *uuid);

  const auto none = device_uuid_from_machine_id({missing, file("empty", "")});
  ASSERT_FALSE(none.ok());
  EXPECT_EQ(none.error(), "Failed to read device identifier: no machine id in " + missing + ", " +
                              (root / "empty").string());
}

TEST(DeviceUuidCommandTest, AnswersThisMachinesIdentifier) {
  CommandTable table;
  add_system_info_commands(table);
  CommandRuntime runtime;
  Dispatcher dispatcher(std::move(table), std::make_shared<ManagedState>(), runtime);
  const std::string answer = testing::call_command(dispatcher, "get_device_uuid");
  EXPECT_EQ(answer, testing::call_command(dispatcher, "get_device_uuid"));
  const auto machine_id = read_text_file("/etc/machine-id");
  if (machine_id && machine_id->size() >= 32) {
    EXPECT_TRUE(std::regex_match(answer, std::regex("\"[0-9a-f-]{36}\""))) << answer;
    EXPECT_EQ(answer.find(machine_id->substr(0, 32)), std::string::npos);
  } else {
    EXPECT_TRUE(answer.starts_with("error: Failed to read device identifier: ")) << answer;
  }
}

}  // namespace
}  // namespace kelu
