// The engine's named pipe on Windows.
#include <windows.h>

#include <boost/asio/redirect_error.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <boost/asio/windows/stream_handle.hpp>
#include <chrono>

#include "docker/engine/stream_connection.hpp"
#include "docker/engine/transport.hpp"
#include "docker/engine/win32.pipe_server.hpp"
#include "platform/win32.text.hpp"

namespace kelu::docker {
namespace {

namespace asio = boost::asio;
using boost::system::error_code;

// How long a connection waits while every instance of the pipe is busy.
constexpr auto kBusyWait = std::chrono::seconds(2);
constexpr auto kBusyRetry = std::chrono::milliseconds(20);

class PipeConnection : public StreamConnection<asio::windows::stream_handle> {
 public:
  using StreamConnection::StreamConnection;

  void close() override {
    error_code ignored;
    stream_.close(ignored);
  }

 protected:
  // The server closing its end of the pipe is the end of the stream, whether it closed its
  // handle (a broken pipe) or disconnected its instance first (not connected).
  error_code read_error(error_code error) const override {
    const bool ended =
        error.value() == ERROR_BROKEN_PIPE || error.value() == ERROR_PIPE_NOT_CONNECTED;
    if (ended && error.category() == boost::system::system_category()) return asio::error::eof;
    return error;
  }
};

// "//./pipe/name" as the system spells it: "\\.\pipe\name".
std::wstring pipe_path(const std::string& address) {
  std::wstring path = win32::wide(address);
  for (wchar_t& c : path) {
    if (c == L'/') c = L'\\';
  }
  return path;
}

}  // namespace

// The engine's named pipe, fixed: "npipe:////./pipe/docker_engine" without its scheme.
std::string default_engine_address() { return "//./pipe/docker_engine"; }

// The pipe is opened for identification only, so its server can tell who the node is but cannot
// act as the node's user; and before anything is sent, its server must be one the node trusts
// (check_pipe_server), since any local user can create the pipe while the engine is not running.
asio::awaitable<Result<std::unique_ptr<EngineConnection>>> connect_engine(
    asio::any_io_executor executor, const std::string& address) {
  const std::wstring path = pipe_path(address);
  const auto give_up = std::chrono::steady_clock::now() + kBusyWait;
  const auto failure = [&](const std::string& cause) {
    return fail("error trying to connect to " + address + ": " + cause);
  };
  while (true) {
    HANDLE pipe = CreateFileW(
        path.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
        FILE_FLAG_OVERLAPPED | SECURITY_SQOS_PRESENT | SECURITY_IDENTIFICATION, nullptr);
    if (pipe != INVALID_HANDLE_VALUE) {
      if (const auto trusted = check_pipe_server(*pipe_server_facts(pipe)); !trusted) {
        CloseHandle(pipe);
        co_return failure(trusted.error());
      }
      asio::windows::stream_handle handle(executor);
      error_code error;
      handle.assign(pipe, error);
      if (error) {
        CloseHandle(pipe);
        co_return failure(error.message());
      }
      co_return std::unique_ptr<EngineConnection>(
          std::make_unique<PipeConnection>(std::move(handle)));
    }
    const DWORD code = GetLastError();
    if (code != ERROR_PIPE_BUSY || std::chrono::steady_clock::now() >= give_up) {
      co_return failure(win32::os_error_text(code));
    }
    asio::steady_timer pause(executor, kBusyRetry);
    co_await pause.async_wait(asio::use_awaitable);
  }
}

}  // namespace kelu::docker
