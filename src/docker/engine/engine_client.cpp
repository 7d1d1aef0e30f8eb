// The engine client: one connection per request, the answer's head and body read with bounds.
#include "docker/engine/engine_client.hpp"

#include <array>
#include <boost/asio/co_spawn.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/strand.hpp>
#include <boost/asio/this_coro.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <boost/beast/http/basic_parser.hpp>
#include <boost/beast/http/error.hpp>
#include <limits>

namespace kelu::docker {
namespace {

namespace asio = boost::asio;
namespace http = boost::beast::http;
using boost::system::error_code;

// Parses one answer, keeping the body bytes it has decoded until they are taken.
class AnswerParser : public http::basic_parser<false> {
 public:
  AnswerParser() {
    eager(true);
    // No limit; boost 1.74 mishandles boost::none here, so the largest value stands for it.
    body_limit(std::numeric_limits<std::uint64_t>::max());
  }

  unsigned status() const { return status_; }
  std::string take_body() { return std::exchange(body_, {}); }
  bool has_body() const { return !body_.empty(); }

 private:
  void on_request_impl(http::verb, boost::beast::string_view, boost::beast::string_view, int,
                       error_code&) override {}
  void on_response_impl(int code, boost::beast::string_view, int, error_code&) override {
    status_ = static_cast<unsigned>(code);
  }
  void on_field_impl(http::field, boost::beast::string_view, boost::beast::string_view,
                     error_code&) override {}
  void on_header_impl(error_code&) override {}
  void on_body_init_impl(const boost::optional<std::uint64_t>&, error_code&) override {}
  std::size_t on_body_impl(boost::beast::string_view body, error_code&) override {
    body_.append(body.data(), body.size());
    return body.size();
  }
  void on_chunk_header_impl(std::uint64_t, boost::beast::string_view, error_code&) override {}
  std::size_t on_chunk_body_impl(std::uint64_t, boost::beast::string_view body,
                                 error_code&) override {
    body_.append(body.data(), body.size());
    return body.size();
  }
  void on_finish_impl(error_code&) override {}

  unsigned status_ = 0;
  std::string body_;
};

bool is_success(unsigned status) {
  return (status >= 200 && status <= 299) || status == 304 || status == 101;
}

std::string read_failure(const error_code& error) {
  return "error reading the answer from the engine: " + error.message();
}

// One request's connection and answer.
class Exchange : public EngineStream {
 public:
  explicit Exchange(std::unique_ptr<EngineConnection> connection)
      : connection_(std::move(connection)) {}
  ~Exchange() override { connection_->close(); }

  unsigned status() const override { return parser_.status(); }

  // Reads until the head is complete.
  asio::awaitable<Result<void>> read_head() {
    while (!parser_.is_header_done()) {
      auto fed = co_await feed();
      if (!fed) co_return std::move(fed).take_error();
      if (!*fed) co_return fail("the engine closed the connection before answering");
    }
    upgraded_ = parser_.status() == 101;
    co_return Result<void>();
  }

  asio::awaitable<Result<std::optional<std::string>>> read_some() override {
    if (upgraded_) co_return co_await read_raw();
    while (!parser_.has_body() && !parser_.is_done()) {
      auto fed = co_await feed();
      if (!fed) co_return std::move(fed).take_error();
      if (!*fed) break;
    }
    if (parser_.has_body()) co_return std::optional(parser_.take_body());
    co_return std::optional<std::string>();
  }

  asio::awaitable<Result<std::optional<std::string>>> read_line() override {
    while (true) {
      if (const auto end = lines_.find('\n'); end != std::string::npos) {
        std::string line = lines_.substr(0, end);
        lines_.erase(0, end + 1);
        co_return std::optional(std::move(line));
      }
      auto piece = co_await read_some();
      if (!piece) co_return std::move(piece).take_error();
      if (!*piece) {
        if (lines_.empty()) co_return std::optional<std::string>();
        co_return std::optional(std::exchange(lines_, {}));
      }
      lines_ += **piece;
    }
  }

  asio::awaitable<Result<std::string>> read_all() override {
    std::string all = std::exchange(lines_, {});
    while (true) {
      auto piece = co_await read_some();
      if (!piece) co_return std::move(piece).take_error();
      if (!*piece) co_return all;
      all += **piece;
    }
  }

  void close() override { connection_->close(); }

  EngineConnection& connection() { return *connection_; }

 private:
  // Reads from the connection and feeds the parser. False at a clean end of the answer.
  asio::awaitable<Result<bool>> feed() {
    auto [error, read] = co_await connection_->read_some(asio::buffer(buffer_));
    if (error == asio::error::eof) {
      if (parser_.need_eof()) {  // a body that runs until the engine closes
        error_code ec;
        parser_.put_eof(ec);
        if (ec) co_return fail(read_failure(ec));
        co_return false;
      }
      if (!parser_.got_some() && input_.empty()) co_return false;
      co_return fail("the engine closed the connection in the middle of the answer");
    }
    if (error) co_return fail(read_failure(error));
    input_.append(buffer_.data(), read);
    while (!input_.empty() && !parser_.is_done()) {
      error_code ec;
      const std::size_t used = parser_.put(asio::buffer(input_), ec);
      input_.erase(0, used);
      if (ec == http::error::need_more) break;
      if (ec) co_return fail(read_failure(ec));
      if (used == 0) break;
    }
    co_return true;
  }

  // After a 101 answer: the bytes that came with the head, then the connection's bytes.
  asio::awaitable<Result<std::optional<std::string>>> read_raw() {
    if (!input_.empty()) co_return std::optional(std::exchange(input_, {}));
    auto [error, read] = co_await connection_->read_some(asio::buffer(buffer_));
    if (error == asio::error::eof) co_return std::optional<std::string>();
    if (error) co_return fail(read_failure(error));
    co_return std::optional(std::string(buffer_.data(), read));
  }

  std::unique_ptr<EngineConnection> connection_;
  AnswerParser parser_;
  std::array<char, 64 * 1024> buffer_;
  std::string input_;  // bytes read but not yet taken by the parser
  std::string lines_;  // body bytes not yet given out as lines
  bool upgraded_ = false;
};

// The message of a server error's body.
Result<std::string> error_message(std::string_view body) {
  if (body.empty()) return std::string();
  auto decoded = decode_json(body);
  if (!decoded) {
    if (decoded.error().starts_with("Failed to deserialize JSON: ")) return std::string(body);
    return std::move(decoded).take_error();  // broke off inside a JSON value
  }
  if (decoded->is_object()) {
    const auto it = decoded->find("message");
    if (it != decoded->end() && it->is_string()) return it->get<std::string>();
  }
  return std::string(body);
}

struct Opened {
  std::optional<Result<std::unique_ptr<Exchange>>> result;
};

// Connects, sends and reads the head under the head timeout. Runs on a strand of its own, so
// the timer's close never races the connection's operations.
asio::awaitable<Opened> exchange_head(const EngineClientSettings& settings, std::string bytes) {
  const auto executor = co_await asio::this_coro::executor;
  struct Deadline {
    bool fired = false;
    EngineConnection* connection = nullptr;
  };
  auto deadline = std::make_shared<Deadline>();
  asio::steady_timer timer(executor, settings.head_timeout);
  timer.async_wait([deadline](const error_code& error) {
    if (error) return;
    deadline->fired = true;
    if (deadline->connection != nullptr) deadline->connection->close();
  });
  const auto timed_out = [&]() -> Opened { return {fail(std::string(kTimeoutErrorText))}; };

  auto connected = co_await connect_engine(executor, settings.address);
  if (deadline->fired) co_return timed_out();
  if (!connected) {
    timer.cancel();
    co_return Opened{std::move(connected).take_error()};
  }
  auto exchange = std::make_unique<Exchange>(std::move(*connected));
  deadline->connection = &exchange->connection();

  const error_code written = co_await exchange->connection().write(bytes);
  if (deadline->fired) co_return timed_out();
  if (written) {
    timer.cancel();
    co_return Opened{fail("error writing the request to the engine: " + written.message())};
  }
  auto head = co_await exchange->read_head();
  timer.cancel();
  deadline->connection = nullptr;
  if (deadline->fired) co_return timed_out();
  if (!head) co_return Opened{std::move(head).take_error()};
  co_return Opened{std::move(exchange)};
}

}  // namespace

std::string server_error_text(unsigned status, std::string_view message) {
  return "Docker responded with status code " + std::to_string(status) + ": " +
         std::string(message);
}

std::string undecodable_text(std::string_view reader_error) {
  return "Failed to deserialize JSON: " + std::string(reader_error);
}

Result<nlohmann::json> decode_json(std::string_view body) {
  try {
    return nlohmann::json::parse(body);
  } catch (const nlohmann::json::parse_error& e) {
    // The reader stopped past the last byte: the text broke off inside a value.
    const bool broke_off = !body.empty() && e.byte > body.size();
    if (broke_off) return fail(e.what());
    return fail(undecodable_text(e.what()));
  }
}

EngineClient::EngineClient(EngineClientSettings settings) : settings_(std::move(settings)) {}

asio::awaitable<Result<std::unique_ptr<EngineStream>>> EngineClient::open(
    EngineRequest request) const {
  const auto strand = asio::make_strand(co_await asio::this_coro::executor);
  Opened opened = co_await asio::co_spawn(
      strand, exchange_head(settings_, serialize_request(request, settings_.version_prefix)),
      asio::use_awaitable);
  auto& result = *opened.result;
  if (!result) co_return std::move(result).take_error();
  std::unique_ptr<Exchange> exchange = std::move(*result);
  if (is_success(exchange->status())) co_return std::unique_ptr<EngineStream>(std::move(exchange));

  auto body = co_await exchange->read_all();
  if (!body) co_return std::move(body).take_error();
  auto message = error_message(*body);
  if (!message) co_return std::move(message).take_error();
  co_return fail(server_error_text(exchange->status(), *message));
}

asio::awaitable<Result<std::string>> EngineClient::send(EngineRequest request) const {
  auto stream = co_await open(std::move(request));
  if (!stream) co_return std::move(stream).take_error();
  co_return co_await (*stream)->read_all();
}

asio::awaitable<Result<nlohmann::json>> EngineClient::send_json(EngineRequest request) const {
  auto body = co_await send(std::move(request));
  if (!body) co_return std::move(body).take_error();
  co_return decode_json(*body);
}

Result<std::shared_ptr<const EngineClient>> engine_connect(EngineClientSettings settings) {
  if (settings.address.empty()) return fail("no engine address");
  return std::shared_ptr<const EngineClient>(std::make_shared<EngineClient>(std::move(settings)));
}

}  // namespace kelu::docker
