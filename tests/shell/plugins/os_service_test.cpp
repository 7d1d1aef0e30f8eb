// Tests of the "os" plug-in and the system facts it reports.

#include "shell/plugins/os_service.hpp"

#include <gtest/gtest.h>

#include <cstdlib>

namespace kelu {
namespace {

using nlohmann::json;

const OsFacts facts{.eol = "\n",
                    .os_type = "linux",
                    .platform = "linux",
                    .family = "unix",
                    .version = "12",
                    .arch = "x86_64",
                    .exe_extension = ""};

std::string call(OsService& service, const std::string& command) {
  std::string answer = "not a command";
  PluginCall plugin_call{command, json::object(), "main", nullptr,
                         Responder([&](Result<std::string> r) { answer = r ? *r : r.error(); })};
  if (!service.handle(plugin_call)) plugin_call.responder.reject("not a command");
  return answer;
}

TEST(OsServiceTest, AnswersEachFact) {
  OsService service(facts);
  const struct {
    const char* command;
    std::string answer;
  } cases[] = {
      {"platform", "\"linux\""},
      {"arch", "\"x86_64\""},
      {"exe_extension", "\"\""},
      {"family", "\"unix\""},
      {"os_type", "\"linux\""},
      {"version", "\"12\""},
      {"hostname", json(host_name()).dump()},
      {"eol", "not a command"},
  };
  for (const auto& c : cases) EXPECT_EQ(call(service, c.command), c.answer) << c.command;
}

TEST(OsServiceTest, LocaleFollowsTheEnvironmentAndIsNullWithoutOne) {
  OsService service(facts);
  const struct {
    const char* lc_all;
    const char* lang;
    std::string answer;
  } cases[] = {
      {"", "de_DE.UTF-8", "\"de-DE\""},
      {"pt_BR.UTF-8", "de_DE.UTF-8", "\"pt-BR\""},
      {"", "C.UTF-8", "null"},
      {"", "", "null"},
  };
  for (const auto& c : cases) {
    setenv("LC_ALL", c.lc_all, 1);
    unsetenv("LC_MESSAGES");
    setenv("LANG", c.lang, 1);
    EXPECT_EQ(call(service, "locale"), c.answer) << c.lc_all << " / " << c.lang;
  }
  unsetenv("LC_ALL");
  unsetenv("LANG");
}

TEST(OsServiceTest, PageScriptCarriesTheStaticFactsAsJson) {
  const auto scripts = OsService(OsFacts{.eol = "\r\n",
                                         .os_type = "windows",
                                         .platform = "windows",
                                         .family = "windows",
                                         .version = "10.0.19045",
                                         .arch = "x86_64",
                                         .exe_extension = "exe"})
                           .page_scripts();
  ASSERT_EQ(scripts.size(), 1u);
  EXPECT_NE(scripts[0].find(R"("eol":"\r\n","os_type":"windows","platform":"windows",)"
                            R"("family":"windows","version":"10.0.19045","arch":"x86_64",)"
                            R"("exe_extension":"exe")"),
            std::string::npos)
      << scripts[0];
}

TEST(OsFactsTest, ReadsTheReleaseFromOsRelease) {
  const struct {
    const char* text;
    std::optional<std::string> version;
  } cases[] = {
      {"PRETTY_NAME=\"Debian GNU/Linux 12 (bookworm)\"\nVERSION_ID=\"12\"\nID=debian\n", "12"},
      {"NAME=Fedora\nVERSION_ID=39", "39"},
      {"VERSION_ID='24.04'\n", "24.04"},
      {"ID=arch\nBUILD_ID=rolling\n", std::nullopt},
      {"VERSION_ID=\n", std::nullopt},
      {"MY_VERSION_ID=3\n", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(os_release_version(c.text), c.version) << c.text;
}

}  // namespace
}  // namespace kelu
