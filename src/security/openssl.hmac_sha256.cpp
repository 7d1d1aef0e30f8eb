// HMAC-SHA256 with OpenSSL.
#include "security/hmac_sha256.hpp"

#include <openssl/evp.h>
#include <openssl/hmac.h>

#include <stdexcept>

namespace kelu {

Sha256Digest hmac_sha256(std::string_view key, std::string_view data) {
  Sha256Digest mac{};
  unsigned int length = 0;
  const auto* computed =
      HMAC(EVP_sha256(), key.data(), static_cast<int>(key.size()),
           reinterpret_cast<const unsigned char*>(data.data()), data.size(), mac.data(), &length);
  if (computed == nullptr || length != mac.size()) {
    throw std::runtime_error("HMAC-SHA256 is not available");
  }
  return mac;
}

}  // namespace kelu
