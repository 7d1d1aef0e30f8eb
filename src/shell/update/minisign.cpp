// Reading minisign keys and signatures and verifying them with OpenSSL's Ed25519.

#include "shell/update/minisign.hpp"

#include <openssl/evp.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "security/text_encoding.hpp"

namespace kelu {
namespace {

constexpr std::string_view untrusted_prefix = "untrusted comment:";
constexpr std::string_view trusted_prefix = "trusted comment: ";

struct PkeyFree {
  void operator()(EVP_PKEY* key) const { EVP_PKEY_free(key); }
};
struct MdContextFree {
  void operator()(EVP_MD_CTX* context) const { EVP_MD_CTX_free(context); }
};

// The lines of a text, without their line ends ("\n" or "\r\n").
std::vector<std::string_view> lines_of(std::string_view text) {
  std::vector<std::string_view> lines;
  while (!text.empty()) {
    const auto end = text.find('\n');
    std::string_view line = text.substr(0, end);
    if (line.ends_with('\r')) line.remove_suffix(1);
    lines.push_back(line);
    if (end == std::string_view::npos) break;
    text.remove_prefix(end + 1);
  }
  return lines;
}

std::string_view trimmed(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  return text;
}

// The file text behind a value that is either the text itself or its base64.
std::optional<std::string> file_text(std::string_view value) {
  value = trimmed(value);
  if (value.starts_with(untrusted_prefix)) return std::string(value);
  auto decoded = from_base64(value);
  if (!decoded) return std::nullopt;
  return std::string(decoded->begin(), decoded->end());
}

bool ed25519_verify(const std::array<std::uint8_t, 32>& public_key,
                    std::span<const std::uint8_t> signature, std::span<const std::uint8_t> data) {
  const std::unique_ptr<EVP_PKEY, PkeyFree> key(
      EVP_PKEY_new_raw_public_key(EVP_PKEY_ED25519, nullptr, public_key.data(), public_key.size()));
  const std::unique_ptr<EVP_MD_CTX, MdContextFree> context(EVP_MD_CTX_new());
  if (!key || !context || signature.size() != 64) return false;
  if (EVP_DigestVerifyInit(context.get(), nullptr, nullptr, nullptr, key.get()) != 1) return false;
  return EVP_DigestVerify(context.get(), signature.data(), signature.size(), data.data(),
                          data.size()) == 1;
}

std::optional<std::vector<std::uint8_t>> blake2b512(std::span<const std::uint8_t> data) {
  std::vector<std::uint8_t> digest(64);
  unsigned int length = 0;
  if (EVP_Digest(data.data(), data.size(), digest.data(), &length, EVP_blake2b512(), nullptr) !=
          1 ||
      length != digest.size()) {
    return std::nullopt;
  }
  return digest;
}

std::span<const std::uint8_t> bytes_of(std::string_view text) {
  return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

}  // namespace

Result<MinisignPublicKey> parse_minisign_public_key(std::string_view text) {
  const Error invalid = fail("the update public key is not a minisign public key");
  std::string_view line = trimmed(text);
  std::optional<std::string> file;
  if (!line.starts_with("RW")) {
    file = file_text(text);
    if (!file) return invalid;
    const auto lines = lines_of(*file);
    if (lines.size() < 2 || !lines[0].starts_with(untrusted_prefix)) return invalid;
    line = trimmed(lines[1]);
  }
  const auto blob = from_base64(line);
  if (!blob || blob->size() != 42 || (*blob)[0] != 'E' || (*blob)[1] != 'd') return invalid;
  MinisignPublicKey key;
  std::copy_n(blob->begin() + 2, 8, key.key_id.begin());
  std::copy_n(blob->begin() + 10, 32, key.key.begin());
  return key;
}

Result<std::string> verify_minisign(const MinisignPublicKey& key, std::string_view signature,
                                    std::span<const std::uint8_t> message) {
  const auto text = file_text(signature);
  if (!text) return fail("the update signature is not a minisign signature");
  const auto lines = lines_of(*text);
  if (lines.size() < 4 || !lines[0].starts_with(untrusted_prefix) ||
      !lines[2].starts_with(trusted_prefix)) {
    return fail("the update signature is not a minisign signature");
  }
  const auto blob = from_base64(trimmed(lines[1]));
  const auto global = from_base64(trimmed(lines[3]));
  if (!blob || blob->size() != 74 || !global || global->size() != 64 || (*blob)[0] != 'E') {
    return fail("the update signature is not a minisign signature");
  }
  const char algorithm = static_cast<char>((*blob)[1]);
  if (algorithm != 'D' && algorithm != 'd') {
    return fail("the update signature uses an unknown algorithm");
  }
  if (!std::equal(key.key_id.begin(), key.key_id.end(), blob->begin() + 2)) {
    return fail("the update was signed with another key");
  }
  const std::span<const std::uint8_t> signature_bytes(blob->data() + 10, 64);

  std::optional<std::vector<std::uint8_t>> digest;
  std::span<const std::uint8_t> signed_data = message;
  if (algorithm == 'D') {
    digest = blake2b512(message);
    if (!digest) return fail("the update signature could not be checked");
    signed_data = *digest;
  }
  if (!ed25519_verify(key.key, signature_bytes, signed_data)) {
    return fail("the update signature does not match the package");
  }

  // The trusted comment is signed together with the signature.
  const std::string_view comment_text = lines[2].substr(trusted_prefix.size());
  const auto comment = bytes_of(comment_text);
  std::vector<std::uint8_t> global_data(signature_bytes.begin(), signature_bytes.end());
  global_data.insert(global_data.end(), comment.begin(), comment.end());
  if (!ed25519_verify(key.key, *global, global_data)) {
    return fail("the trusted comment of the update signature does not verify");
  }
  return std::string(comment_text);
}

}  // namespace kelu
