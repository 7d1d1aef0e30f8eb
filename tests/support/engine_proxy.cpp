/*
 * Relays HTTP requests from a Unix socket to the engine's socket, records them and disturbs chosen
 * ones on demand. The constructor asks the engine for its version and then starts a
 * LocalSocketServer, whose thread runs serve() for each connection. serve() reads one request,
 * rewrites and records it, looks up a fault, and leaves the rest to two relay() coroutines, one
 * for each direction. The mutex guards the requests and faults shared with the test's thread; the
 * engine's address and prefix are set before serving starts.
 */
#include "support/engine_proxy.hpp"

#include <boost/asio/co_spawn.hpp>
#include <boost/asio/detached.hpp>
#include <boost/asio/local/stream_protocol.hpp>
#include <boost/asio/redirect_error.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <boost/asio/write.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/http/read.hpp>
#include <boost/beast/http/string_body.hpp>
#include <boost/beast/http/write.hpp>
#include <limits>
#include <mutex>
#include <nlohmann/json.hpp>

#include "support/local_socket_server.hpp"

namespace kelu::testing {
namespace {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
using Socket = asio::local::stream_protocol::socket;
using boost::system::error_code;

constexpr std::string_view kClientPrefix = "/v1.47";

// The engine's API version, asked with a blocking request before the proxy serves.
std::string ask_engine_version(const std::string& engine_address) {
  asio::io_context context;
  Socket socket(context);
  // The blocking calls here throw on failure, so an engine that cannot be reached fails the
  // proxy's construction.
  socket.connect(asio::local::stream_protocol::endpoint(engine_address));
  http::request<http::string_body> request(http::verb::get, "/version", 11);
  request.set(http::field::host, "localhost");
  http::write(socket, request);
  beast::flat_buffer buffer;
  http::response<http::string_body> response;
  http::read(socket, buffer, response);
  // An answer of {"ApiVersion":"1.43"} gives "1.43", which the constructor turns into the prefix
  // "/v1.43".
  return nlohmann::json::parse(response.body()).at("ApiVersion").get<std::string>();
}

}  // namespace

struct EngineProxy::Impl {
  std::string engine_address;
  std::string engine_prefix;
  mutable std::mutex mutex;
  std::vector<Recorded> requests;
  std::vector<Fault> faults;
  std::unique_ptr<LocalSocketServer> server;  // last: it stops before the rest goes

  // The first fault whose text occurs in the target wins, so a later one cannot override it. It is
  // returned as a copy because inject() may grow the vector while serve() is suspended.
  Fault fault_for(const std::string& target) {
    std::lock_guard lock(mutex);
    for (const Fault& fault : faults) {
      if (target.find(fault.match) != std::string::npos) return fault;
    }
    return {};
  }

  // Bytes one way until either side ends; `limit` bytes at most when set.
  asio::awaitable<void> relay(std::shared_ptr<Socket> from, std::shared_ptr<Socket> to,
                              std::size_t limit, std::chrono::milliseconds delay) {
    std::vector<char> buffer(16 * 1024);
    asio::steady_timer timer(from->get_executor());
    std::size_t passed = 0;
    bool first = true;
    while (limit == 0 || passed < limit) {
      error_code error;
      std::size_t read = co_await from->async_read_some(
          asio::buffer(buffer), asio::redirect_error(asio::use_awaitable, error));
      if (error) break;
      // The wait starts once the first bytes have arrived and holds them back; later reads pass
      // without delay.
      if (first && delay.count() > 0) {
        timer.expires_after(delay);
        co_await timer.async_wait(asio::redirect_error(asio::use_awaitable, error));
      }
      first = false;
      // With a limit of 100 and two reads of 60 bytes, the second is cut to 40 and the loop then
      // ends.
      if (limit != 0) read = std::min(read, limit - passed);
      co_await asio::async_write(*to, asio::buffer(buffer.data(), read),
                                 asio::redirect_error(asio::use_awaitable, error));
      if (error) break;
      passed += read;
    }
    // Closing both sockets makes the other direction's pending read fail, so one relay ending ends
    // its partner too.
    error_code ignored;
    from->close(ignored);
    to->close(ignored);
  }

  // Its shared pointers keep both sockets alive until the timer fires, even if the relays have
  // finished by then. Closing a socket a second time does no harm.
  static asio::awaitable<void> cut_after(std::shared_ptr<Socket> client,
                                         std::shared_ptr<Socket> engine,
                                         std::chrono::milliseconds delay) {
    asio::steady_timer timer(client->get_executor(), delay);
    error_code ignored;
    co_await timer.async_wait(asio::redirect_error(asio::use_awaitable, ignored));
    client->close(ignored);
    engine->close(ignored);
  }

  asio::awaitable<void> serve(Socket client) {
    // The parser may leave bytes here that follow the request; they must be sent to the engine
    // before the relay starts, or they would be lost.
    beast::flat_buffer buffer;
    http::request_parser<http::string_body> parser;
    parser.body_limit(std::numeric_limits<std::uint64_t>::max());  // boost 1.74: none misbehaves
    error_code error;
    co_await http::async_read(client, buffer, parser,
                              asio::redirect_error(asio::use_awaitable, error));
    if (error) co_return;
    http::request<http::string_body> request = parser.release();

    Recorded recorded;
    recorded.method = std::string(request.method_string());
    recorded.target = std::string(request.target());
    for (const auto& field : request) {
      recorded.headers.emplace_back(std::string(field.name_string()), std::string(field.value()));
    }
    recorded.body = request.body();
    std::string target = recorded.target;
    // With engine version 1.43, "/v1.47/info" becomes "/v1.43/info"; a target without the prefix
    // goes on unchanged.
    if (target.starts_with(kClientPrefix))
      target = engine_prefix + target.substr(kClientPrefix.size());
    recorded.forwarded_target = target;
    {
      std::lock_guard lock(mutex);
      // Recorded before any fault applies, so requests answered with an injected error are listed
      // as well.
      requests.push_back(recorded);
    }

    // Matched against the client's own target, so a fault's text may include the client's version
    // prefix but not the engine's.
    const Fault fault = fault_for(recorded.target);
    // The engine never sees this request. Returning destroys the client socket, which closes the
    // connection.
    if (fault.kind == Fault::Kind::answer_500) {
      const std::string body = R"({"message":"injected fault"})";
      const std::string answer =
          "HTTP/1.1 500 Internal Server Error\r\nContent-Type: application/json\r\n"
          "Content-Length: " +
          std::to_string(body.size()) + "\r\n\r\n" + body;
      co_await asio::async_write(client, asio::buffer(answer),
                                 asio::redirect_error(asio::use_awaitable, error));
      co_return;
    }

    // Sharing the client's executor keeps both sockets on the server's one thread, so they need no
    // lock.
    Socket engine(client.get_executor());
    co_await engine.async_connect(asio::local::stream_protocol::endpoint(engine_address),
                                  asio::redirect_error(asio::use_awaitable, error));
    if (error) co_return;
    request.target(target);
    co_await http::async_write(engine, request, asio::redirect_error(asio::use_awaitable, error));
    if (error) co_return;
    if (buffer.size() > 0) {  // bytes the client sent after the request (an upgraded stream)
      co_await asio::async_write(engine, buffer.data(),
                                 asio::redirect_error(asio::use_awaitable, error));
    }
    // Zero means no limit to relay(), so after_bytes of 0 is raised to 1 and one byte of the
    // answer still passes.
    const std::size_t limit = fault.kind == Fault::Kind::close_mid_stream
                                  ? std::max<std::size_t>(fault.after_bytes, 1)
                                  : 0;
    const auto delay =
        fault.kind == Fault::Kind::delay_head ? fault.delay : std::chrono::milliseconds(0);
    // From here several coroutines use the sockets and may end in any order, so they share
    // ownership.
    auto client_side = std::make_shared<Socket>(std::move(client));
    auto engine_side = std::make_shared<Socket>(std::move(engine));
    if (fault.kind == Fault::Kind::close_after) {
      asio::co_spawn(client_side->get_executor(), cut_after(client_side, engine_side, fault.delay),
                     asio::detached);
    }
    // The client's direction gets neither limit nor delay; those faults shape only the answer.
    asio::co_spawn(client_side->get_executor(),
                   relay(client_side, engine_side, 0, std::chrono::milliseconds(0)),
                   asio::detached);
    co_await relay(engine_side, client_side, limit, delay);
  }
};

EngineProxy::EngineProxy(std::string engine_address) : impl_(std::make_unique<Impl>()) {
  // Must come before the next line moves the address away.
  engine_version_ = ask_engine_version(engine_address);
  impl_->engine_address = std::move(engine_address);
  impl_->engine_prefix = "/v" + engine_version_;
  // Created last, since it accepts connections from its constructor on and serve() reads the
  // address and prefix without a lock.
  impl_->server = std::make_unique<LocalSocketServer>(
      "proxy", [impl = impl_.get()](Socket socket) { return impl->serve(std::move(socket)); });
  address_ = impl_->server->address();
}

// Defined here because destroying the unique_ptr needs the complete Impl.
EngineProxy::~EngineProxy() = default;

void EngineProxy::inject(Fault fault) {
  std::lock_guard lock(impl_->mutex);
  impl_->faults.push_back(std::move(fault));
}

std::vector<EngineProxy::Recorded> EngineProxy::requests() const {
  std::lock_guard lock(impl_->mutex);
  return impl_->requests;
}

}  // namespace kelu::testing
