// Tests of the "opener" plug-in over a recording launcher.

#include <gtest/gtest.h>

#include "shell/plugin_host_stub.hpp"
#include "shell/plugins/opener_service.hpp"

namespace kelu {
namespace {

using nlohmann::json;

class OpenerServiceTest : public ::testing::Test {
 protected:
  void SetUp() override { service.start(host); }

  std::string open_url(json arguments) {
    std::string answer = "unanswered";
    PluginCall plugin_call{
        "open_url", std::move(arguments), "main", nullptr,
        Responder([&](Result<std::string> r) { answer = r ? *r : "error: " + r.error(); })};
    EXPECT_TRUE(service.handle(plugin_call));
    return answer;
  }

  std::vector<std::string> launched;
  std::string launch_failure;
  OpenerService service{[this](const std::string& url, std::function<void(Result<void>)> done) {
    launched.push_back(url);
    done(launch_failure.empty() ? Result<void>() : fail(launch_failure));
  }};
  testing::StubPluginHost host;
};

TEST_F(OpenerServiceTest, OpensWebMailAndPhoneUrlsAndRefusesTheRest) {
  const struct {
    std::string url;
    bool opens;
  } cases[] = {
      {"https://shop.example.test/buy?node=1&ref=a;b", true},
      {"http://127.0.0.1:8080/guide", true},
      {"mailto:support@example.test", true},
      {"tel:+4912345", true},
      {"file:///etc/passwd", false},
      {"javascript:alert(1)", false},
      {"ftp://example.test/file", false},
      {"kelu-ai-desktop://login/callback?token=t", false},
      {"", false},
  };
  for (const auto& c : cases) {
    launched.clear();
    const std::string answer = open_url({{"url", c.url}});
    if (c.opens) {
      EXPECT_EQ(answer, "null") << c.url;
      EXPECT_EQ(launched, std::vector<std::string>{c.url});
    } else {
      EXPECT_EQ(answer, "error: Not allowed to open url " + c.url);
      EXPECT_TRUE(launched.empty()) << c.url;
    }
  }
}

TEST_F(OpenerServiceTest, AnswersTheLaunchersFailureAndBadArguments) {
  launch_failure = "No application is registered as handling this file";
  EXPECT_EQ(open_url({{"url", "https://example.test/"}}),
            "error: No application is registered as handling this file");
  EXPECT_EQ(open_url(json::object()), "error: invalid args `url`: expected a string");
  EXPECT_EQ(open_url({{"url", 7}}), "error: invalid args `url`: expected a string");
}

TEST_F(OpenerServiceTest, IsTheShellsExternalOpenerWithTheSameScope) {
  ASSERT_TRUE(host.external_opener);
  host.external_opener("https://example.test/page");
  host.external_opener("file:///etc/passwd");
  EXPECT_EQ(launched, std::vector<std::string>{"https://example.test/page"});
}

}  // namespace
}  // namespace kelu
