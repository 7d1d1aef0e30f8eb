#include "docker/engine/pipe_server_trust.hpp"

#include <gtest/gtest.h>

namespace kelu::docker {
namespace {

constexpr const char* kOwnSid = "S-1-5-21-1004336348-1177238915-682003330-1001";
constexpr const char* kOtherUserSid = "S-1-5-21-1004336348-1177238915-682003330-1002";

// The facts of a pipe as a test gives them.
class GivenFacts : public PipeServerFacts {
 public:
  GivenFacts(Result<PipeServerAccount> server, Result<std::string> own)
      : server_(std::move(server)), own_(std::move(own)) {}
  Result<PipeServerAccount> server_account() override { return server_; }
  Result<std::string> own_sid() override { return own_; }

 private:
  Result<PipeServerAccount> server_;
  Result<std::string> own_;
};

TEST(PipeServerTrustTest, OnlyTheUserSystemOrAnAdministratorIsTrusted) {
  const struct {
    const char* label;
    Result<PipeServerAccount> server;
    Result<std::string> own;
    std::string refusal;  // empty: trusted
  } cases[] = {
      {"this user", PipeServerAccount{4242, kOwnSid, false}, std::string(kOwnSid), ""},
      {"SYSTEM", PipeServerAccount{4, "S-1-5-18", false}, std::string(kOwnSid), ""},
      {"an elevated administrator", PipeServerAccount{77, kOtherUserSid, true},
       std::string(kOwnSid), ""},
      {"the administrators as the pipe's owner", PipeServerAccount{77, "S-1-5-32-544", false},
       std::string(kOwnSid), ""},
      {"another user", PipeServerAccount{5150, kOtherUserSid, false}, std::string(kOwnSid),
       "the pipe's server (process 5150) runs as " + std::string(kOtherUserSid) +
           ", which is neither this user, SYSTEM nor an administrator; nothing was sent to it"},
      {"the local service account", PipeServerAccount{9, "S-1-5-19", false}, std::string(kOwnSid),
       "the pipe's server (process 9) runs as S-1-5-19, which is neither this user, SYSTEM nor "
       "an administrator; nothing was sent to it"},
      {"a server that cannot be told", fail("Access is denied. (os error 5)"), std::string(kOwnSid),
       "cannot tell who serves the pipe: Access is denied. (os error 5)"},
      {"this process that cannot be told", PipeServerAccount{4242, kOwnSid, false},
       fail("no token"), "cannot tell who this process runs as: no token"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    GivenFacts facts(c.server, c.own);
    const auto checked = check_pipe_server(facts);
    EXPECT_EQ(checked ? "" : checked.error(), c.refusal);
  }
}

}  // namespace
}  // namespace kelu::docker
