#include "assets.hpp"

#include <gtest/gtest.h>
#include <openssl/sha.h>

#include <filesystem>
#include <fstream>

#include "security/text_encoding.hpp"

namespace kelu {

const AssetTable& fixture_assets();  // generated from tests/app_config/fixture_dist

namespace {

namespace fs = std::filesystem;
const fs::path fixture_dist = KELU_SOURCE_DIR "/tests/app_config/fixture_dist";

std::vector<std::uint8_t> file_bytes(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::string text(const std::vector<std::uint8_t>& bytes) { return {bytes.begin(), bytes.end()}; }

TEST(AssetTableTest, EveryFileRoundTrips) {
  std::size_t files = 0;
  for (const auto& entry : fs::recursive_directory_iterator(fixture_dist)) {
    if (!entry.is_regular_file()) continue;
    ++files;
    const auto key = "/" + fs::relative(entry.path(), fixture_dist).generic_string();
    const auto decoded = fixture_assets().lookup(key);
    ASSERT_TRUE(decoded.has_value()) << key;
    EXPECT_EQ(*decoded, file_bytes(entry.path())) << key;
  }
  EXPECT_EQ(fixture_assets().entries().size(), files);
}

TEST(AssetTableTest, ScriptHashesAreTheSha256OfEachScript) {
  const auto script = file_bytes(fixture_dist / "assets/index-AbCd1234.js");
  std::array<std::uint8_t, SHA256_DIGEST_LENGTH> digest{};
  SHA256(script.data(), script.size(), digest.data());
  ASSERT_EQ(fixture_assets().script_hashes().size(), 1u);
  EXPECT_EQ(fixture_assets().script_hashes()[0], "'sha256-" + to_base64(digest) + "'");
}

TEST(AssetTableTest, ServesByTheFallbackOrder) {
  const auto shell = text(file_bytes(fixture_dist / "index.html"));
  const struct {
    std::string path, file, content_type;
  } cases[] = {
      {"/", "index.html", "text/html"},
      {"", "index.html", "text/html"},
      {"/index.html", "index.html", "text/html"},
      {"/main/train-ai", "index.html", "text/html"},
      {"/login/qr", "index.html", "text/html"},
      {"/favicon.svg", "index.html", "text/html"},
      {"/INDEX.HTML", "index.html", "text/html"},
      {"/Assets/index-AbCd1234.js", "index.html", "text/html"},
      {"/about", "about.html", "text/html"},
      {"/docs", "docs/index.html", "text/html"},
      {"/docs/", "index.html", "text/html"},
      {"//assets/index-AbCd1234.js", "assets/index-AbCd1234.js", "text/javascript"},
      {"/assets/index-AbCd1234.js", "assets/index-AbCd1234.js", "text/javascript"},
      {"/assets/index-EfGh5678.css", "assets/index-EfGh5678.css", "text/css"},
      {"/assets/logo-Zz9Yy8Xx.png", "assets/logo-Zz9Yy8Xx.png", "image/png"},
      {"/assets/images/flags/de-DE.svg", "assets/images/flags/de-DE.svg", "image/svg+xml"},
      {"/assets/read%20me.txt", "assets/read me.txt", "text/plain"},
      {"/assets/%69ndex-AbCd1234.js", "assets/index-AbCd1234.js", "text/javascript"},
      {"/assets/read%2", "index.html", "text/html"},
      {"/assets/read%zzme.txt", "index.html", "text/html"},
      {"/%00", "index.html", "text/html"},
  };
  for (const auto& c : cases) {
    const auto served = fixture_assets().serve(c.path);
    ASSERT_TRUE(served.ok()) << c.path;
    EXPECT_EQ(text(served->bytes), text(file_bytes(fixture_dist / c.file))) << c.path;
    EXPECT_EQ(served->content_type, c.content_type) << c.path;
  }
  EXPECT_EQ(text(fixture_assets().serve("/main/train-ai")->bytes), shell);
}

TEST(AssetTableTest, ACorruptedStreamCountsAsMissing) {
  const auto& good = fixture_assets().entries();
  const auto shell = std::find_if(good.begin(), good.end(),
                                  [](const StoredAsset& a) { return a.key == "/index.html"; });
  ASSERT_NE(shell, good.end());
  static const std::uint8_t garbage[] = {0xff, 0x00, 0x13, 0x37, 0x42};
  const auto& script = *std::find_if(good.begin(), good.end(), [](const StoredAsset& a) {
    return a.key == "/assets/index-AbCd1234.js";
  });
  const std::vector<std::uint8_t> truncated(script.stored.begin(), script.stored.end() - 3);
  std::vector<std::uint8_t> trailing(script.stored.begin(), script.stored.end());
  trailing.push_back(0);
  const StoredAsset entries[] = {
      *shell,
      {"/broken.js", garbage},
      {"/truncated.js", truncated},
      {"/trailing.js", trailing},
      {"/empty.js", {}},
  };
  const AssetTable table(entries, {});
  for (const char* key : {"/broken.js", "/truncated.js", "/trailing.js", "/empty.js"}) {
    EXPECT_FALSE(table.lookup(key).has_value()) << key;
    const auto served = table.serve(key);
    ASSERT_TRUE(served.ok()) << key;
    EXPECT_EQ(served->content_type, "text/html") << key;
  }
  const StoredAsset without_shell[] = {{"/broken.js", garbage}};
  EXPECT_FALSE(AssetTable(without_shell, {}).serve("/").ok());
}

TEST(AssetTableTest, ContentTypesByExtension) {
  const struct {
    const char* key;
    const char* type;
  } cases[] = {
      {"/a.html", "text/html"},
      {"/a.JS", "text/javascript"},
      {"/a.mjs", "text/javascript"},
      {"/a.css", "text/css"},
      {"/a.json", "application/json"},
      {"/a.svg", "image/svg+xml"},
      {"/a.png", "image/png"},
      {"/a.jpeg", "image/jpeg"},
      {"/a.webp", "image/webp"},
      {"/f/Inter.ttf", "font/ttf"},
      {"/f/a.woff2", "font/woff2"},
      {"/v/a.mp4", "video/mp4"},
      {"/v/a.webm", "video/webm"},
      {"/noext", "application/octet-stream"},
      {"/dir.d/noext", "application/octet-stream"},
  };
  for (const auto& c : cases) EXPECT_EQ(content_type_for(c.key), c.type) << c.key;
}

TEST(AssetTableTest, DefaultIconIsAnOpaqueTileWithSoftCorners) {
  const auto& icon = default_window_icon();
  ASSERT_EQ(icon.size(), 4096u);
  const auto alpha = [&](int x, int y) { return icon[4 * (y * default_icon_size + x) + 3]; };
  EXPECT_EQ(alpha(16, 16), 255);
  EXPECT_LT(alpha(0, 0), 255);
}

}  // namespace
}  // namespace kelu
