#include "security/sign_data.hpp"

#include <gtest/gtest.h>

#include <string>

#include "security/hmac_sha256.hpp"
#include "security/text_encoding.hpp"
#include "settings.hpp"

namespace kelu {
namespace {

std::string bytes(std::size_t count, char value) { return std::string(count, value); }

// RFC 4231 test cases 1-4, 6 and 7 (case 5 checks truncation, which the signature never does).
TEST(HmacSha256Test, ReproducesRfc4231Vectors) {
  std::string counting_key;
  for (char c = 1; c <= 25; ++c) counting_key += c;
  const struct {
    std::string key;
    std::string data;
    std::string mac;
  } vectors[] = {
      {bytes(20, '\x0b'), "Hi There",
       "b0344c61d8db38535ca8afceaf0bf12b881dc200c9833da726e9376c2e32cff7"},
      {"Jefe", "what do ya want for nothing?",
       "5bdcc146bf60754e6a042426089575c75a003f089d2739839dec58b964ec3843"},
      {bytes(20, '\xaa'), bytes(50, '\xdd'),
       "773ea91e36800e46854db8ebd09181a72959098b3ef8c122d9635514ced565fe"},
      {counting_key, bytes(50, '\xcd'),
       "82558a389a443c0ea4cc819899f2083a85f0faa3e578f8077a2e3ff46729665b"},
      {bytes(131, '\xaa'), "Test Using Larger Than Block-Size Key - Hash Key First",
       "60e431591ee0b67f0d8a26aacbf5b77f8e0bc6213728c5140546040f0ee37f54"},
      {bytes(131, '\xaa'),
       "This is a test using a larger than block-size key and a larger than block-size data. "
       "The key needs to be hashed before being used by the HMAC algorithm.",
       "9b09ffa71b942fcb27635fbcd5b0e944bfdc63644f0713938a7f51535c3a35e2"},
  };
  for (const auto& v : vectors) {
    EXPECT_EQ(to_lower_hex(hmac_sha256(v.key, v.data)), v.mac);
  }
}

TEST(TextEncodingTest, Base64MatchesRfc4648Vectors) {
  const std::pair<std::string, std::string> vectors[] = {{"", ""},
                                                         {"f", "Zg=="},
                                                         {"fo", "Zm8="},
                                                         {"foo", "Zm9v"},
                                                         {"foob", "Zm9vYg=="},
                                                         {"fooba", "Zm9vYmE="},
                                                         {"foobar", "Zm9vYmFy"},
                                                         {"\xff\xfe", "//4="}};
  for (const auto& [raw, encoded] : vectors) {
    const auto* data = reinterpret_cast<const std::uint8_t*>(raw.data());
    EXPECT_EQ(to_base64({data, raw.size()}), encoded);
  }
}

class SignatureTest : public ::testing::Test {
 protected:
  void SetUp() override {
    auto settings = load_settings(KELU_SOURCE_DIR "/settings/localnet.json");
    ASSERT_TRUE(settings.ok()) << settings.error();
    keys = settings->signing_keys;
  }
  SigningKeys keys;
};

TEST_F(SignatureTest, SignsUtf8BytesAsHexForKeluAiAndBase64ForAccount) {
  // Expected values computed independently from the localnet keys.
  const std::string body = "{\"a\":\"\xC3\xA9\"}";
  EXPECT_EQ(*generate_signature(keys, "PRODUCTION", "KELU_AI", body),
            "6572cf8dc714ede2eda87bc3a292503e0e6359f8990c30c95a40cd1cccc1c74f");
  EXPECT_EQ(*generate_signature(keys, "PRODUCTION", "ACCOUNT", body),
            "UjrIWXOYzOnCvlB/GSYToRO/hqFyl5stUoh28sSp0XI=");
}

TEST_F(SignatureTest, EmptyTextIsSignedAndEveryPairHasItsOwnKey) {
  const auto kelu_prod = generate_signature(keys, "PRODUCTION", "KELU_AI", "");
  const auto kelu_dev = generate_signature(keys, "DEVELOPMENT", "KELU_AI", "");
  const auto account_prod = generate_signature(keys, "PRODUCTION", "ACCOUNT", "");
  const auto account_dev = generate_signature(keys, "DEVELOPMENT", "ACCOUNT", "");
  ASSERT_TRUE(kelu_prod && kelu_dev && account_prod && account_dev);
  EXPECT_EQ(kelu_prod->size(), 64u);
  EXPECT_EQ(kelu_prod->find_first_not_of("0123456789abcdef"), std::string::npos);
  EXPECT_EQ(account_prod->size(), 44u);
  EXPECT_TRUE(account_prod->ends_with("=") && !account_prod->ends_with("=="));
  EXPECT_NE(*kelu_prod, *kelu_dev);
  EXPECT_NE(*account_prod, *account_dev);
  EXPECT_EQ(*generate_signature(keys, "PRODUCTION", "KELU_AI", ""), *kelu_prod);
}

TEST_F(SignatureTest, RefusesUnknownServiceTypeBeforeUnknownEnvironment) {
  const struct {
    const char* environment;
    const char* service_type;
    const char* error;
  } cases[] = {
      {"PRODUCTION", "kelu_ai", "Invalid service type"},
      {"PRODUCTION", "Kelu_ai", "Invalid service type"},
      {"PRODUCTION", "KELU_AI ", "Invalid service type"},
      {"PRODUCTION", "account", "Invalid service type"},
      {"production", "KELU_AI", "Invalid environment"},
      {"DEVELOPMENT ", "ACCOUNT", "Invalid environment"},
      {"production", "kelu_ai", "Invalid service type"},
  };
  for (const auto& c : cases) {
    const auto signature = generate_signature(keys, c.environment, c.service_type, "x");
    ASSERT_FALSE(signature.ok()) << c.environment << " " << c.service_type;
    EXPECT_EQ(signature.error(), c.error);
  }
}

TEST_F(SignatureTest, NeverSignsWithAKeyThatIsNotConfigured) {
  keys.account_development.reset();
  const auto signature = generate_signature(keys, "DEVELOPMENT", "ACCOUNT", "x");
  ASSERT_FALSE(signature.ok());
  EXPECT_EQ(signature.error(), "No signing key is configured for ACCOUNT in DEVELOPMENT");
}

}  // namespace
}  // namespace kelu
