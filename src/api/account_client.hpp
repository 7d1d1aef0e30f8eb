// The account service client: login and logout requests. Coroutines on any executor; the
// transfers run on the blocking pool.
#pragma once

#include <utility>  // boost 1.74 awaitable.hpp uses std::exchange without it

#include <boost/asio/awaitable.hpp>
#include <chrono>
#include <filesystem>
#include <optional>
#include <string>

#include "api/account_response.hpp"
#include "config.hpp"
#include "result.hpp"
#include "settings.hpp"

namespace kelu {

// How long the account requests may take. A bound that fires fails the request like any
// other transport failure.
struct AccountRequestBounds {
  std::chrono::milliseconds connect{30'000};
  std::chrono::milliseconds login_total{120'000};
  std::chrono::milliseconds logout_total{15'000};
};

// What the account requests need besides the environment configuration.
struct AccountClientSettings {
  SigningKeys signing_keys;
  // Sent as "kelu-ai-network" with the login.
  std::string client_identifier;
  AccountRequestBounds bounds;
  // Trusts the certificates in this file instead of the system's store. Only tests set it.
  std::optional<std::filesystem::path> ca_file;

  static AccountClientSettings from(const Settings& settings);
};

// Signs `json_data` and posts it unchanged to the account service's login; answers the tokens
// of a successful login, or the error text of the first failure: the signature's own error,
// "Failed to send request: {e}", "Failed to read response: {e}", "Failed to parse response
// JSON: {e}", "Response is missing data field", the service's message or "Unknown error".
// Nothing is logged. The network wait runs on the context's blocking pool; call it from a
// coroutine on the command runtime.
boost::asio::awaitable<Result<LoginResponse>> account_login_request(
    const AccountClientSettings& settings, const EnvConfig& config, std::string json_data);

// Tells the account service that the user leaves. Any response counts as done, unread; only
// a failure to send (or a response head that does not arrive in time) fails, with "Failed to
// send request: {e}". Same threading as the login.
boost::asio::awaitable<Result<void>> account_logout_request(const AccountClientSettings& settings,
                                                            const EnvConfig& config);

// The login's verdict on a parsed answer: success only for an HTTP status in 200 to 299 with
// the body's `status` 200. Pure; any thread.
Result<LoginResponse> judge_login(long http_status, Response response);

}  // namespace kelu
