// Tests of the update manifest's offers.

#include "shell/update/update_manifest.hpp"

#include <gtest/gtest.h>

namespace kelu {
namespace {

using nlohmann::json;

constexpr std::string_view platform = "linux-x86_64";

json platforms_entry(const std::string& url) {
  return {{platform, {{"url", url}, {"signature", "sig-" + url}}},
          {"windows-x86_64", {{"url", "https://u.example/win.exe"}, {"signature", "w"}}}};
}

TEST(UpdateManifestTest, OffersOnlyNewerVersionsWithThePlatformsPackage) {
  struct Case {
    json manifest;
    std::optional<std::string> offered_url;  // nothing: no offer
  };
  const Case cases[] = {
      // version or name; platform entry wins over the top level
      {{{"version", "0.3.0"},
        {"platforms", platforms_entry("https://u.example/a.tar.gz")},
        {"url", "https://u.example/top"},
        {"signature", "t"}},
       "https://u.example/a.tar.gz"},
      {{{"name", "v1.0.0"}, {"platforms", platforms_entry("https://u.example/b")}},
       "https://u.example/b"},
      {{{"version", "0.2.2"}, {"url", "https://u.example/top"}, {"signature", "t"}},
       "https://u.example/top"},
      {{{"version", "0.2.2"},
        {"platforms", {{"windows-x86_64", {{"url", "w"}, {"signature", "w"}}}}},
        {"url", "https://u.example/top"},
        {"signature", "t"}},
       "https://u.example/top"},
      {{{"version", "0.2.1-rc.1+build.9"}, {"url", "x"}, {"signature", "y"}}, std::nullopt},
      {{{"version", "0.2.1"}, {"platforms", platforms_entry("https://u.example/c")}}, std::nullopt},
      {{{"version", "0.2.1+build.7"}, {"url", "x"}, {"signature", "y"}}, std::nullopt},
      {{{"version", "0.2.0"}, {"platforms", platforms_entry("https://u.example/d")}}, std::nullopt},
      {{{"version", "0.1.99"}}, std::nullopt},  // older: no package needed
      {{{"version", "0.10.0"}, {"url", "https://u.example/e"}, {"signature", "s"}},
       "https://u.example/e"},
  };
  for (const auto& c : cases) {
    const auto release = read_update_manifest(c.manifest.dump(), platform, "0.2.1");
    ASSERT_TRUE(release) << c.manifest.dump() << ": " << release.error();
    ASSERT_EQ(release->has_value(), c.offered_url.has_value()) << c.manifest.dump();
    if (c.offered_url) {
      EXPECT_EQ((*release)->url, *c.offered_url) << c.manifest.dump();
    }
  }
}

TEST(UpdateManifestTest, PreReleasesOrderAsSemanticVersions) {
  const std::pair<const char*, const char*> newer_than[] = {
      {"1.0.0-alpha.1", "1.0.0-alpha"},  {"1.0.0-alpha.beta", "1.0.0-alpha.1"},
      {"1.0.0-beta.11", "1.0.0-beta.2"}, {"1.0.0-rc.1", "1.0.0-beta.11"},
      {"1.0.0", "1.0.0-rc.1"},           {"2.0.0", "1.99.99"},
  };
  const json package = {{"url", "https://u.example/p"}, {"signature", "s"}};
  for (const auto& [newer, older] : newer_than) {
    json manifest = package;
    manifest["version"] = newer;
    EXPECT_TRUE(read_update_manifest(manifest.dump(), platform, older)->has_value()) << newer;
    manifest["version"] = older;
    EXPECT_FALSE(read_update_manifest(manifest.dump(), platform, newer)->has_value()) << older;
  }
}

TEST(UpdateManifestTest, KeepsTheOffersTexts) {
  const json manifest = {{"version", "0.3.0"},
                         {"notes", "\nFixes\nMore\n"},
                         {"pub_date", "2026-12-01T10:00:00Z"},
                         {"platforms", platforms_entry("https://u.example/a")},
                         {"extra", 1}};
  const auto release = read_update_manifest(manifest.dump(), platform, "0.2.1");
  ASSERT_TRUE(release && *release);
  EXPECT_EQ((*release)->version, "0.3.0");
  EXPECT_EQ((*release)->notes, "\nFixes\nMore\n");
  EXPECT_EQ((*release)->date, "2026-12-01T10:00:00Z");
  EXPECT_EQ((*release)->signature, "sig-https://u.example/a");
  EXPECT_EQ((*release)->raw, manifest);

  const auto bare =
      read_update_manifest(R"({"version":"1.0.0","url":"u","signature":"s"})", platform, "0.2.1");
  EXPECT_EQ((*bare)->notes, "");
  EXPECT_EQ((*bare)->date, std::nullopt);
}

TEST(UpdateManifestTest, BrokenManifestsAreErrors) {
  const std::pair<std::string, std::string> cases[] = {
      {"not json", "the update manifest is not a JSON object"},
      {"[1]", "the update manifest is not a JSON object"},
      {R"({"notes":"x"})", "the update manifest has no version"},
      {R"({"version":3})", "the update manifest has no version"},
      {R"({"version":"1.0"})", "the update manifest's version 1.0 is not valid"},
      {R"({"version":"01.0.0"})", "the update manifest's version 01.0.0 is not valid"},
      {R"({"version":"1.0.0-"})", "the update manifest's version 1.0.0- is not valid"},
      {R"({"version":"1.0.0","platforms":{"windows-x86_64":{"url":"u","signature":"s"}}})",
       "the update manifest has no package for linux-x86_64"},
      {R"({"version":"1.0.0","url":"u"})", "the update manifest has no package for linux-x86_64"},
      {R"({"version":"1.0.0","platforms":{"linux-x86_64":{"url":"u","signature":7}}})",
       "the update manifest has no package for linux-x86_64"},
  };
  for (const auto& [body, error] : cases) {
    const auto release = read_update_manifest(body, platform, "0.2.1");
    ASSERT_FALSE(release) << body;
    EXPECT_EQ(release.error(), error) << body;
  }
}

}  // namespace
}  // namespace kelu
