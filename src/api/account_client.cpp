// The account service client: signed requests over the HTTP client and the envelope of their
// answers.
#include "api/account_client.hpp"

#include <boost/asio/this_coro.hpp>

#include "http/blocking_pool.hpp"
#include "http/body_text.hpp"
#include "http/http_transfer.hpp"
#include "security/sign_data.hpp"

namespace kelu {
namespace {

// The most an account answer may hold.
constexpr std::size_t kAnswerLimit = std::size_t{1} << 20;

// The request to `path` of the account service with the headers that every account request
// carries, in their order; fails for a base URL that is not an https origin (or an http one of
// a loopback host).
Result<HttpRequest> account_request(const AccountClientSettings& settings, const EnvConfig& config,
                                    std::string_view path,
                                    std::chrono::milliseconds total_timeout) {
  HttpRequest request;
  request.url = config.ACCOUNT_BASE_URL + std::string(path);
  if (!is_valid_origin(config.ACCOUNT_BASE_URL)) {
    return fail("Failed to send request: builder error for url (" + request.url +
                "): not an https address");
  }
  request.headers = {
      {"servicename", "Service " + config.ACCOUNT_SERVICE_NAME},
      {"appPlatform", "windows"},
      {"appVersion", "1.0.0"},
      {"appBuildNumber", "1"},
  };
  request.connect_timeout = settings.bounds.connect;
  request.total_timeout = total_timeout;
  request.ca_file = settings.ca_file;
  request.body_limit = kAnswerLimit;
  return request;
}

// One request as a call for the blocking pool.
struct PerformRequest {
  HttpRequest request;
  HttpOutcome operator()(const std::atomic<bool>& stop) const {
    return perform_http_request(request, stop);
  }
};

// Performs the request on the blocking pool of the calling coroutine's context.
boost::asio::awaitable<HttpOutcome> send(HttpRequest request) {
  const auto executor = co_await boost::asio::this_coro::executor;
  // Built outside the co_await expression: GCC 12 mishandles temporaries with non-trivial
  // members inside one (a moved-from value gets destroyed twice).
  auto pending = run_blocking(executor, PerformRequest{std::move(request)});
  co_return co_await std::move(pending);
}

}  // namespace

AccountClientSettings AccountClientSettings::from(const Settings& settings) {
  AccountClientSettings client;
  client.signing_keys = settings.signing_keys;
  client.client_identifier = settings.client_identifier;
  return client;
}

Result<LoginResponse> judge_login(long http_status, Response response) {
  if (http_status >= 200 && http_status <= 299 && response.status == 200) {
    if (!response.data) return fail("Response is missing data field");
    return std::move(*response.data);
  }
  if (response.message) return fail(std::move(*response.message));
  return fail("Unknown error");
}

boost::asio::awaitable<Result<LoginResponse>> account_login_request(
    const AccountClientSettings& settings, const EnvConfig& config, std::string json_data) {
  auto signature = generate_signature(settings.signing_keys, config.ENV, "ACCOUNT", json_data);
  if (!signature) co_return std::move(signature).take_error();
  auto request =
      account_request(settings, config, "/v2/api/account/login", settings.bounds.login_total);
  if (!request) co_return std::move(request).take_error();

  request->method = HttpRequest::Method::post;
  request->headers.insert(request->headers.begin(), {"Signal", std::move(*signature)});
  request->headers.emplace_back("Content-Type", "application/json");
  request->headers.emplace_back("appVersionNumber", "1.0.0");
  request->headers.emplace_back("kelu-ai-network", settings.client_identifier);
  request->body = std::move(json_data);

  auto pending = send(std::move(*request));
  const HttpOutcome outcome = co_await std::move(pending);
  if (const auto* failure = std::get_if<HttpFailure>(&outcome)) {
    co_return fail((failure->stage == HttpFailure::Stage::send ? "Failed to send request: "
                                                               : "Failed to read response: ") +
                   failure->description);
  }
  const auto& response = std::get<HttpResponse>(outcome);
  auto parsed = parse_response(decode_body_text(response.body, response.content_type));
  if (!parsed) co_return fail("Failed to parse response JSON: " + parsed.error());
  co_return judge_login(response.status, std::move(*parsed));
}

boost::asio::awaitable<Result<void>> account_logout_request(const AccountClientSettings& settings,
                                                            const EnvConfig& config) {
  auto request =
      account_request(settings, config, "/v2/api/account/logout", settings.bounds.logout_total);
  if (!request) co_return std::move(request).take_error();
  request->read_body = false;

  auto pending = send(std::move(*request));
  const HttpOutcome outcome = co_await std::move(pending);
  if (const auto* failure = std::get_if<HttpFailure>(&outcome)) {
    co_return fail("Failed to send request: " + failure->description);
  }
  co_return Result<void>();
}

}  // namespace kelu
