// The Docker commands over the engine's named pipe to the real engine. This program serves
// "\\.\pipe\docker_engine" itself and relays each connection over loopback TCP to the Linux
// end that scripts/wine-tests runs (tests/windows/engine-relay.mjs, its port in
// KELU_ENGINE_RELAY_PORT), which passes it on to the engine's socket.
#include <windows.h>
#include <winsock2.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <boost/asio/co_spawn.hpp>
#include <boost/asio/detached.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/redirect_error.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <boost/asio/windows/stream_handle.hpp>
#include <boost/asio/write.hpp>
#include <cstdlib>
#include <memory>
#include <nlohmann/json.hpp>
#include <thread>

#include "docker/engine/transport.hpp"
#include "docker_command_fixture.hpp"
#include "page_log_lines.hpp"
#include "platform/win32.text.hpp"

namespace kelu::docker {
namespace {

namespace asio = boost::asio;
using namespace std::chrono_literals;

// Serves every connection to a named pipe with a TCP connection of its own to a loopback port,
// bytes passed through both ways; either side ending ends both. The pipe can be opened as soon
// as the relay is constructed, and a free instance waits before each connection is served.
// Created and destroyed on one thread.
class PipeRelay {
 public:
  PipeRelay(std::wstring pipe, std::uint16_t port)
      : pipe_(std::move(pipe)), port_(port), first_(make_instance()) {
    accepter_ = std::thread([this] { accept(); });
    runner_ = std::thread([this] { context_.run(); });
  }
  ~PipeRelay() {
    SetEvent(stop_);
    accepter_.join();
    context_.stop();
    runner_.join();
    CloseHandle(stop_);
  }

 private:
  struct Connection {
    explicit Connection(asio::io_context& context) : pipe(context), socket(context) {}
    void close() {
      boost::system::error_code ignored;
      pipe.close(ignored);
      socket.close(ignored);
    }
    asio::windows::stream_handle pipe;
    asio::ip::tcp::socket socket;
  };

  // A new instance of the pipe, or INVALID_HANDLE_VALUE (a failure of the test).
  HANDLE make_instance() const {
    const HANDLE pipe = CreateNamedPipeW(pipe_.c_str(), PIPE_ACCESS_DUPLEX | FILE_FLAG_OVERLAPPED,
                                         PIPE_TYPE_BYTE | PIPE_READMODE_BYTE | PIPE_WAIT,
                                         PIPE_UNLIMITED_INSTANCES, 65536, 65536, 0, nullptr);
    if (pipe == INVALID_HANDLE_VALUE) {
      ADD_FAILURE() << "CreateNamedPipeW: " << win32::os_error_text(GetLastError());
    }
    return pipe;
  }

  // Waits for a connection on one instance after the other; the next instance is made before the
  // connected one is handed to the relay.
  void accept() {
    const HANDLE connected = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    HANDLE pipe = first_;
    while (pipe != INVALID_HANDLE_VALUE) {
      OVERLAPPED overlapped{};
      overlapped.hEvent = connected;
      ResetEvent(connected);
      bool ok = ConnectNamedPipe(pipe, &overlapped) != 0 || GetLastError() == ERROR_PIPE_CONNECTED;
      if (!ok && GetLastError() == ERROR_IO_PENDING) {
        const HANDLE events[] = {connected, stop_};
        if (WaitForMultipleObjects(2, events, FALSE, INFINITE) != WAIT_OBJECT_0) {
          DWORD ignored = 0;
          CancelIoEx(pipe, &overlapped);
          GetOverlappedResult(pipe, &overlapped, &ignored, TRUE);
          CloseHandle(pipe);
          break;
        }
        DWORD ignored = 0;
        ok = GetOverlappedResult(pipe, &overlapped, &ignored, FALSE) != 0;
      }
      const HANDLE next = make_instance();
      if (ok) {
        asio::post(context_, [this, pipe] {
          auto connection = std::make_shared<Connection>(context_);
          connection->pipe.assign(pipe);
          asio::co_spawn(context_, relay(connection), asio::detached);
        });
      } else {
        CloseHandle(pipe);
      }
      pipe = next;
    }
    CloseHandle(connected);
  }

  asio::awaitable<void> relay(std::shared_ptr<Connection> connection) {
    boost::system::error_code error;
    co_await connection->socket.async_connect({asio::ip::address_v4::loopback(), port_},
                                              asio::redirect_error(asio::use_awaitable, error));
    if (error) {
      ADD_FAILURE() << "the relay's Linux end does not answer: " << error.message();
      connection->close();
      co_return;
    }
    asio::co_spawn(context_, pump(connection, connection->socket, connection->pipe),
                   asio::detached);
    co_await pump(connection, connection->pipe, connection->socket);
  }

  template <typename From, typename To>
  static asio::awaitable<void> pump(std::shared_ptr<Connection> connection, From& from, To& to) {
    std::array<char, 16384> buffer;
    while (true) {
      boost::system::error_code error;
      const std::size_t read = co_await from.async_read_some(
          asio::buffer(buffer), asio::redirect_error(asio::use_awaitable, error));
      if (read > 0) {
        boost::system::error_code written;
        co_await asio::async_write(to, asio::buffer(buffer.data(), read),
                                   asio::redirect_error(asio::use_awaitable, written));
        if (written) break;
      }
      if (error) break;
    }
    connection->close();
  }

  std::wstring pipe_;
  std::uint16_t port_;
  HANDLE first_;
  HANDLE stop_ = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  asio::io_context context_;
  asio::executor_work_guard<asio::io_context::executor_type> work_{context_.get_executor()};
  std::thread accepter_;
  std::thread runner_;
};

class EnginePipeTest : public testing::DockerCommandFixture {
 protected:
  void SetUp() override {
    const char* port = std::getenv("KELU_ENGINE_RELAY_PORT");
    ASSERT_TRUE(port != nullptr && *port != '\0')
        << "scripts/wine-tests runs the relay's Linux end";
    relay = std::make_unique<PipeRelay>(L"\\\\.\\pipe\\docker_engine",
                                        static_cast<std::uint16_t>(std::atoi(port)));
    monitor_limits = MonitorLimits{1s, 20s, 60s};
    use_engine(default_engine_address());
  }

  std::unique_ptr<PipeRelay> relay;
};

TEST_F(EnginePipeTest, PingAndTheImageListComeFromTheRealEngine) {
  EXPECT_EQ(default_engine_address(), "//./pipe/docker_engine");
  EXPECT_EQ(call("docker_ping"), R"("OK")");

  const std::string listed = call("docker_get_list_images");
  ASSERT_FALSE(listed.starts_with("error: ")) << listed;
  bool found = false;
  for (const auto& image : nlohmann::json::parse(listed)) {
    for (const auto& tag : image.value("RepoTags", nlohmann::json::array())) {
      found = found || tag == "kelu-test/jobs:1";
    }
  }
  EXPECT_TRUE(found) << listed;
}

TEST_F(EnginePipeTest, AJobRunsToItsResultAndItsContainerIsRemoved) {
  // Not a "zorvane-" name: the Linux tests' clean-up of leftover job containers leaves it alone.
  const std::string name = "zorvane-wine-job-" + std::to_string(GetCurrentProcessId());
  EXPECT_EQ(
      call("docker_run_container",
           {{"image", "kelu-test/jobs:1"}, {"name", name}, {"env", {"JOB_SCRIPT=progress"}}}, 90s),
      R"("{\"status\":\"success\",\"output\":\"after progress\"}")");
  const auto lines = testing::page_log_lines(scripts());
  EXPECT_NE(std::find(lines.begin(), lines.end(), R"({"status":"running","message":"halfway"})"),
            lines.end());
  EXPECT_EQ(call("docker_remove_container", {{"container", name}}), "null");
  EXPECT_EQ(call("docker_remove_container", {{"container", name}}),
            "error: Failed to remove container " + name +
                ": Docker responded with status code 404: No such container: " + name);
}

}  // namespace
}  // namespace kelu::docker
