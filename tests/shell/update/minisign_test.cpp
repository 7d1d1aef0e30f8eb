// Tests of the signature check of update packages.

#include "shell/update/minisign.hpp"

#include <gtest/gtest.h>

#include "security/text_encoding.hpp"
#include "support/minisign_keys.hpp"

namespace kelu {
namespace {

std::span<const std::uint8_t> bytes(const std::string& text) {
  return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

std::string base64(const std::string& text) { return to_base64(bytes(text)); }

// Replaces the line `index` (0-based) of a signature file.
std::string with_line(const std::string& file, std::size_t index, const std::string& line) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start < file.size()) {
    const auto end = file.find('\n', start);
    lines.push_back(file.substr(start, end - start));
    if (end == std::string::npos) break;
    start = end + 1;
  }
  lines.at(index) = line;
  std::string out;
  for (const auto& l : lines) out += l + "\n";
  return out;
}

// The key line of a public-key file with the key bytes of `other` but the id of `key`.
std::string key_with_id_of(const MinisignPublicKey& key, const MinisignPublicKey& other) {
  std::vector<std::uint8_t> blob = {'E', 'd'};
  blob.insert(blob.end(), key.key_id.begin(), key.key_id.end());
  blob.insert(blob.end(), other.key.begin(), other.key.end());
  return to_base64(blob);
}

class MinisignTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    keys = new testing::MinisignKeys();
    other_keys = new testing::MinisignKeys();
  }
  static void TearDownTestSuite() {
    delete keys;
    delete other_keys;
  }

  static MinisignPublicKey key_of(const testing::MinisignKeys& k) {
    auto key = parse_minisign_public_key(k.public_key_file());
    EXPECT_TRUE(key) << key.error();
    return *key;
  }

  static inline testing::MinisignKeys* keys = nullptr;
  static inline testing::MinisignKeys* other_keys = nullptr;
  const std::string package = std::string(
      "\x7f"
      "ELF\0\1\2 package bytes\n",
      22);
};

TEST_F(MinisignTest, PublicKeyIsReadInEachOfItsForms) {
  const std::string file = keys->public_key_file();
  const std::string key_line = file.substr(file.find('\n') + 1, 56);
  const auto expected = key_of(*keys);
  for (const auto& form : {file, base64(file), key_line}) {
    const auto key = parse_minisign_public_key(form);
    ASSERT_TRUE(key) << form;
    EXPECT_EQ(key->key_id, expected.key_id);
    EXPECT_EQ(key->key, expected.key);
  }
  for (const std::string& bad : std::vector<std::string>{
           "", "not a key",
           "bG9jYWxuZXQtbWFkZS11cC11cGRhdGUta2V5LTAwMDE=", key_line.substr(0, 40)}) {
    EXPECT_EQ(parse_minisign_public_key(bad).error(),
              "the update public key is not a minisign public key")
        << bad;
  }
}

TEST_F(MinisignTest, GoodSignaturesOfBothFormsVerify) {
  const auto key = key_of(*keys);
  for (const bool legacy : {false, true}) {
    const std::string signature = keys->sign(package, legacy);
    EXPECT_EQ(signature.substr(signature.find('\n') + 1, 2), legacy ? "RW" : "RU");
    const auto verified = verify_minisign(key, signature, bytes(package));
    ASSERT_TRUE(verified) << legacy;
    EXPECT_EQ(*verified, "timestamp:0\tfile:package");  // the comment that it vouches for
    const auto wrapped = verify_minisign(key, base64(signature), bytes(package));
    EXPECT_TRUE(wrapped) << (wrapped ? "" : wrapped.error());
  }
}

TEST_F(MinisignTest, RefusalsNameWhatFailed) {
  const auto key = key_of(*keys);
  const auto other = key_of(*other_keys);
  std::string tampered = package;
  tampered[5] ^= 1;
  const auto impostor = parse_minisign_public_key(key_with_id_of(key, other));
  ASSERT_TRUE(impostor);

  struct Case {
    const char* what;
    MinisignPublicKey key;
    std::string signature;
    std::string message;
    std::string error;
  };
  const std::string good = keys->sign(package);
  const std::string legacy = keys->sign(package, true);
  const Case cases[] = {
      {"tampered package", key, good, tampered, "the update signature does not match the package"},
      {"tampered package, legacy", key, legacy, tampered,
       "the update signature does not match the package"},
      {"package cut short", key, good, package.substr(0, 10),
       "the update signature does not match the package"},
      {"wrong key with the right id", *impostor, good, package,
       "the update signature does not match the package"},
      {"wrong key id", other, good, package, "the update was signed with another key"},
      {"bad trusted comment", key, with_line(good, 2, "trusted comment: timestamp:1\tfile:evil"),
       package, "the trusted comment of the update signature does not verify"},
      {"signature of another package", key, keys->sign("another package"), package,
       "the update signature does not match the package"},
      {"no trusted comment", key, with_line(good, 2, "comment: x"), package,
       "the update signature is not a minisign signature"},
      {"not a signature", key, "untrusted comment: x\n", package,
       "the update signature is not a minisign signature"},
      {"not base64", key, "!!!!", package, "the update signature is not a minisign signature"},
  };
  for (const auto& c : cases) {
    const auto result = verify_minisign(c.key, c.signature, bytes(c.message));
    ASSERT_FALSE(result) << c.what;
    EXPECT_EQ(result.error(), c.error) << c.what;
  }
}

}  // namespace
}  // namespace kelu
