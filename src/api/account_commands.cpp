// The account page commands: their inputs, the account client call and the answer.
#include "api/account_commands.hpp"

#include <memory>

#include "api/account_client.hpp"
#include "config.hpp"

namespace kelu {

void add_account_commands(CommandTable& table, const Settings& settings) {
  const auto client =
      std::make_shared<const AccountClientSettings>(AccountClientSettings::from(settings));

  table.add(
      "login_with_account",
      AsyncCommand([client](CommandInputs& in) -> boost::asio::awaitable<Result<AnswerValue>> {
        auto json_data = in.required_text("jsonData");
        if (!json_data) co_return std::move(json_data).take_error();
        auto config = in.managed<EnvConfig>("envConfig");
        if (!config) co_return std::move(config).take_error();
        auto pending = account_login_request(*client, **config, std::move(*json_data));
        auto login = co_await std::move(pending);
        if (!login) co_return std::move(login).take_error();
        co_return AnswerValue{{"accessToken", std::move(login->accessToken)},
                              {"refreshToken", std::move(login->refreshToken)}};
      }));

  table.add(
      "logout_account",
      AsyncCommand([client](CommandInputs& in) -> boost::asio::awaitable<Result<AnswerValue>> {
        auto config = in.managed<EnvConfig>("envConfig");
        if (!config) co_return std::move(config).take_error();
        auto pending = account_logout_request(*client, **config);
        auto logout = co_await std::move(pending);
        if (!logout) co_return std::move(logout).take_error();
        co_return AnswerValue(nullptr);
      }));
}

}  // namespace kelu
