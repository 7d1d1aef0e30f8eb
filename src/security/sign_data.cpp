// The request signature of the account and AI services.
#include "security/sign_data.hpp"

#include "security/hmac_sha256.hpp"
#include "security/text_encoding.hpp"

namespace kelu {

Result<std::string> generate_signature(const SigningKeys& keys, std::string_view environment,
                                       std::string_view service_type, std::string_view data) {
  const bool kelu_ai = service_type == "KELU_AI";
  if (!kelu_ai && service_type != "ACCOUNT") return fail("Invalid service type");
  const bool production = environment == "PRODUCTION";
  if (!production && environment != "DEVELOPMENT") return fail("Invalid environment");

  const std::optional<std::string>& key =
      kelu_ai ? (production ? keys.kelu_ai_production : keys.kelu_ai_development)
              : (production ? keys.account_production : keys.account_development);
  if (!key || key->empty()) {
    return fail("No signing key is configured for " + std::string(service_type) + " in " +
                std::string(environment));
  }
  const Sha256Digest mac = hmac_sha256(*key, data);
  return kelu_ai ? to_lower_hex(mac) : to_base64(mac);
}

}  // namespace kelu
