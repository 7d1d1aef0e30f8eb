// The engine client over a real named pipe of Wine's: a server thread of the test answers each
// connection with a canned HTTP answer and records the request it read.
#include <windows.h>

#include <gtest/gtest.h>

#include <boost/asio/io_context.hpp>
#include <boost/asio/thread_pool.hpp>
#include <map>
#include <mutex>
#include <thread>

#include "docker/engine/engine_client.hpp"
#include "docker/engine/win32.pipe_server.hpp"
#include "platform/win32.text.hpp"
#include "support/run_awaitable.hpp"

namespace kelu::docker {
namespace {

// Serves one connection per answer, all pipe instances made before the first request: each
// connection reads one request head and gets the answer for its target's path.
class PipeServer {
 public:
  PipeServer(const std::string& name, std::map<std::string, std::string> answers)
      : answers_(std::move(answers)) {
    const std::wstring path = win32::wide("\\\\.\\pipe\\" + name);
    for (std::size_t i = 0; i < answers_.size(); ++i) {
      HANDLE pipe = CreateNamedPipeW(path.c_str(), PIPE_ACCESS_DUPLEX,
                                     PIPE_TYPE_BYTE | PIPE_READMODE_BYTE | PIPE_WAIT,
                                     PIPE_UNLIMITED_INSTANCES, 65536, 65536, 0, nullptr);
      EXPECT_NE(pipe, INVALID_HANDLE_VALUE);
      threads_.emplace_back([this, pipe] { serve(pipe); });
    }
  }
  ~PipeServer() { join(); }
  // The requests read, once every connection has ended.
  std::vector<std::string> requests() {
    join();
    return requests_;
  }

 private:
  void join() {
    for (auto& thread : threads_) {
      if (thread.joinable()) thread.join();
    }
  }

  void serve(HANDLE pipe) {
    if (ConnectNamedPipe(pipe, nullptr) || GetLastError() == ERROR_PIPE_CONNECTED) {
      std::string request;
      char buffer[4096];
      DWORD read = 0;
      while (request.find("\r\n\r\n") == std::string::npos &&
             ReadFile(pipe, buffer, sizeof buffer, &read, nullptr) && read > 0) {
        request.append(buffer, read);
      }
      const std::string target = request.substr(0, request.find(" HTTP/1.1"));
      const auto answer = answers_.find(target.substr(target.find(' ') + 1));
      if (answer != answers_.end()) {
        DWORD written = 0;
        WriteFile(pipe, answer->second.data(), static_cast<DWORD>(answer->second.size()), &written,
                  nullptr);
        FlushFileBuffers(pipe);
      }
      const std::lock_guard lock(mutex_);
      requests_.push_back(request);
    }
    DisconnectNamedPipe(pipe);
    CloseHandle(pipe);
  }

  std::map<std::string, std::string> answers_;
  std::vector<std::thread> threads_;
  std::mutex mutex_;
  std::vector<std::string> requests_;
};

class PipeTransportTest : public ::testing::Test {
 protected:
  std::string pipe_name() const {
    return "kelu_engine_test_" + std::to_string(GetCurrentProcessId());
  }
  EngineClient client() const {
    EngineClientSettings settings;
    settings.address = "//./pipe/" + pipe_name();
    return EngineClient(settings);
  }
  Result<std::string> send(const EngineClient& engine, EngineRequest request) {
    return testing::run_awaitable(context_, engine.send(std::move(request)));
  }

  boost::asio::io_context context_;
  boost::asio::executor_work_guard<boost::asio::io_context::executor_type> work_{
      context_.get_executor()};
  std::thread runner_{[this] { context_.run(); }};

  void TearDown() override {
    work_.reset();
    runner_.join();
  }
};

TEST_F(PipeTransportTest, TheDefaultAddressIsTheEnginesPipe) {
  EXPECT_EQ(default_engine_address(), "//./pipe/docker_engine");
}

TEST_F(PipeTransportTest, RequestsAndAnswersTravelOverThePipe) {
  PipeServer server(
      pipe_name(),
      {{"/v1.47/_ping", "HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nOK"},
       {"/v1.47/images/json",
        "HTTP/1.1 500 Internal Server Error\r\nContent-Type: application/json\r\n"
        "Content-Length: 16\r\n\r\n{\"message\":\"no\"}"},
       // Read to the end of the stream: the server closing its end ends it.
       {"/v1.47/containers/json", "HTTP/1.1 200 OK\r\nConnection: close\r\n\r\n[1,2,3]"}});
  const EngineClient engine = client();
  const auto ping = send(engine, engine_request("GET", "/_ping"));
  EXPECT_EQ(ping ? *ping : ping.error(), "OK");
  const auto refused = send(engine, engine_request("GET", "/images/json"));
  EXPECT_EQ(refused ? "" : refused.error(), "Docker responded with status code 500: no");
  const auto listed = send(engine, engine_request("GET", "/containers/json"));
  EXPECT_EQ(listed ? *listed : listed.error(), "[1,2,3]");
  const auto requests = server.requests();
  ASSERT_EQ(requests.size(), 3u);
  EXPECT_TRUE(requests[0].starts_with("GET /v1.47/_ping HTTP/1.1\r\n")) << requests[0];
}

TEST_F(PipeTransportTest, APipeServedByThisUserIsTrusted) {
  const std::wstring path = win32::wide("\\\\.\\pipe\\" + pipe_name());
  const HANDLE server =
      CreateNamedPipeW(path.c_str(), PIPE_ACCESS_DUPLEX, PIPE_TYPE_BYTE, 1, 4096, 4096, 0, nullptr);
  ASSERT_NE(server, INVALID_HANDLE_VALUE);
  const HANDLE client =
      CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                  SECURITY_SQOS_PRESENT | SECURITY_IDENTIFICATION, nullptr);
  ASSERT_NE(client, INVALID_HANDLE_VALUE) << win32::os_error_text(GetLastError());

  const auto facts = pipe_server_facts(client);
  const auto account = facts->server_account();
  const auto own = facts->own_sid();
  ASSERT_TRUE(account.ok()) << account.error();
  ASSERT_TRUE(own.ok()) << own.error();
  EXPECT_EQ(account->process_id, GetCurrentProcessId());
  EXPECT_EQ(account->sid, *own);
  EXPECT_TRUE(own->starts_with("S-1-5-")) << *own;
  EXPECT_TRUE(check_pipe_server(*facts).ok());
  CloseHandle(client);
  CloseHandle(server);
}

TEST_F(PipeTransportTest, NoPipeIsATransportFailure) {
  const auto failed = send(client(), engine_request("GET", "/_ping"));
  ASSERT_FALSE(failed.ok());
  EXPECT_TRUE(
      failed.error().starts_with("error trying to connect to //./pipe/" + pipe_name() + ": "))
      << failed.error();
  EXPECT_TRUE(failed.error().ends_with(" (os error 2)")) << failed.error();
}

}  // namespace
}  // namespace kelu::docker
