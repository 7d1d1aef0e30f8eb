// Checking the update package's signature: minisign public keys and signatures over
// Ed25519. Pure functions; any thread.

#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "result.hpp"

namespace kelu {

// An Ed25519 public key in minisign's form: the 8-byte key id that signatures name, and the key.
struct MinisignPublicKey {
  std::array<std::uint8_t, 8> key_id{};
  std::array<std::uint8_t, 32> key{};
};

// Reads a public key from the text of a minisign public-key file (a comment line, then the key
// line), from that text in base64, or from the key line alone. Pure function.
Result<MinisignPublicKey> parse_minisign_public_key(std::string_view text);

// Checks a minisign signature over `message`, exactly these bytes. `signature` is the text of
// the signature file (untrusted comment, signature line, trusted comment, global signature), or
// that text in base64. Both forms of minisign signatures are accepted: "ED" (the message
// prehashed with BLAKE2b-512) and the legacy "Ed" (the message itself). The signature must name
// the key's id, verify with the key, and its trusted comment must carry a global signature that
// verifies too. Answers the trusted comment's text, which the signature vouches for. Pure
// function; any thread.
Result<std::string> verify_minisign(const MinisignPublicKey& key, std::string_view signature,
                                    std::span<const std::uint8_t> message);

}  // namespace kelu
