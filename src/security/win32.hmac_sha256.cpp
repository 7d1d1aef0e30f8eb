// HMAC-SHA256 with the Windows BCrypt primitives.
#include <windows.h>
// The primitives need windows.h first.
#include <bcrypt.h>

#include <stdexcept>

#include "security/hmac_sha256.hpp"

namespace kelu {
namespace {

PUCHAR bytes(std::string_view text) {
  return reinterpret_cast<PUCHAR>(const_cast<char*>(text.data()));
}

}  // namespace

// Windows' own primitives: BCrypt's SHA-256 provider opened in HMAC mode.
Sha256Digest hmac_sha256(std::string_view key, std::string_view data) {
  BCRYPT_ALG_HANDLE provider = nullptr;
  if (!BCRYPT_SUCCESS(BCryptOpenAlgorithmProvider(&provider, BCRYPT_SHA256_ALGORITHM, nullptr,
                                                  BCRYPT_ALG_HANDLE_HMAC_FLAG))) {
    throw std::runtime_error("HMAC-SHA256 is not available");
  }
  Sha256Digest mac{};
  BCRYPT_HASH_HANDLE hash = nullptr;
  const bool done =
      BCRYPT_SUCCESS(BCryptCreateHash(provider, &hash, nullptr, 0, bytes(key),
                                      static_cast<ULONG>(key.size()), 0)) &&
      BCRYPT_SUCCESS(BCryptHashData(hash, bytes(data), static_cast<ULONG>(data.size()), 0)) &&
      BCRYPT_SUCCESS(BCryptFinishHash(hash, mac.data(), static_cast<ULONG>(mac.size()), 0));
  if (hash != nullptr) BCryptDestroyHash(hash);
  BCryptCloseAlgorithmProvider(provider, 0);
  if (!done) throw std::runtime_error("HMAC-SHA256 is not available");
  return mac;
}

}  // namespace kelu
