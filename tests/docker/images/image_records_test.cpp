#include "docker/images/image_records.hpp"

#include <gtest/gtest.h>

namespace kelu::docker {
namespace {

using nlohmann::json;

std::string dumped(const Result<AnswerValue>& record) {
  return record ? record->dump() : "error: " + record.error();
}

TEST(ImageRecordsTest, ImageSummariesKeepTheOrderAndReadNullListsAsEmpty) {
  // Members in the engine's order differ from the answer's; unknown members are dropped.
  const json entry = json::parse(R"({
    "Containers": -1, "Created": 1700000000, "Id": "sha256:a", "Labels": null,
    "ParentId": "", "RepoDigests": null, "RepoTags": ["repo:1", "repo:2"],
    "SharedSize": -1, "Size": 2000000, "Unknown": true})");
  EXPECT_EQ(dumped(image_summary_record(entry)),
            R"({"Id":"sha256:a","ParentId":"","RepoTags":["repo:1","repo:2"],"RepoDigests":[],)"
            R"("Created":1700000000,"Size":2000000,"SharedSize":-1,"Labels":{},"Containers":-1})");

  json full = entry;
  full["VirtualSize"] = 2000000;
  full["Labels"] = {{"b", "2"}, {"a", "1"}};
  full["Manifests"] = json::parse(R"([{
    "ID": "sha256:m", "Descriptor": {"urls": ["x"]}, "Available": true,
    "Size": {"Total": 10, "Content": 8}, "Kind": "image",
    "ImageData": {"Platform": {"os": "linux", "os.features": ["f"]}, "Containers": ["c"],
                  "Size": {"Unpacked": 20}},
    "AttestationData": {"For": "sha256:x"}}])");
  EXPECT_EQ(dumped(image_summary_record(full)),
            R"({"Id":"sha256:a","ParentId":"","RepoTags":["repo:1","repo:2"],"RepoDigests":[],)"
            R"("Created":1700000000,"Size":2000000,"SharedSize":-1,"VirtualSize":2000000,)"
            R"("Labels":{"a":"1","b":"2"},"Containers":-1,"Manifests":[{"ID":"sha256:m",)"
            R"("Descriptor":{},"Available":true,"Size":{"Total":10,"Content":8},"Kind":"image",)"
            R"("ImageData":{"Platform":{"os":"linux","os.features":["f"]},"Containers":["c"],)"
            R"("Size":{"Unpacked":20}},"AttestationData":{"For":"sha256:x"}}]})");
}

TEST(ImageRecordsTest, RecordsOfAnotherShapeAreUndecodable) {
  const json missing_id = json::parse(R"({"ParentId":"","RepoTags":[],"RepoDigests":[],
    "Created":1,"Size":1,"SharedSize":1,"Labels":{},"Containers":1})");
  EXPECT_EQ(dumped(image_summary_record(missing_id)),
            "error: Failed to deserialize JSON: ImageSummary: missing field `Id`");
  json wrong = missing_id;
  wrong["Id"] = "a";
  wrong["Size"] = "big";
  EXPECT_EQ(dumped(image_summary_record(wrong)),
            "error: Failed to deserialize JSON: ImageSummary: Size: expected an integer");
  EXPECT_EQ(dumped(image_list_record(json::object())),
            "error: Failed to deserialize JSON: expected a list of image summaries");
  EXPECT_EQ(dumped(image_list_record(json::array())), "[]");
}

TEST(ImageRecordsTest, DistributionRecordsKeepTheirMembersInOrder) {
  const json inspect = json::parse(R"({
    "Platforms": [{"variant": "v8", "os.features": ["sse4"], "architecture": "arm64"}],
    "Descriptor": {"size": 527, "annotations": {"a": "b"}, "urls": [], "digest": "sha256:d"}})");
  EXPECT_EQ(dumped(distribution_record(inspect)),
            R"({"Descriptor":{"digest":"sha256:d","size":527},"Platforms":[{"architecture":)"
            R"("arm64","os.features":["sse4"],"variant":"v8"}]})");
  EXPECT_EQ(dumped(distribution_record(json::parse(R"({"Descriptor":{},"Platforms":null})"))),
            R"({"Descriptor":{},"Platforms":[]})");
  EXPECT_EQ(dumped(distribution_record(json::parse(R"({"Descriptor":{}})"))),
            "error: Failed to deserialize JSON: DistributionInspect: missing field `Platforms`");
}

TEST(ImageRecordsTest, PullProgressRecordsCarryOnlyWhatTheItemHas) {
  const struct {
    const char* item;
    const char* record;
  } cases[] = {
      {R"({"status":"Pulling fs layer"})", R"({"imageName":"r:1","status":"Pulling fs layer"})"},
      {R"({"progressDetail":{},"id":"a1","status":"Waiting"})",
       R"({"imageName":"r:1","id":"a1","status":"Waiting","progressDetail":{}})"},
      {R"({"progressDetail":{"current":5},"progress":"[=> ]","status":"Downloading","id":"a1"})",
       R"({"imageName":"r:1","id":"a1","status":"Downloading","progress":"[=> ]",)"
       R"("progressDetail":{"current":5}})"},
      {R"({"progressDetail":{"total":9,"current":-1},"errorDetail":{"message":"m","code":3}})",
       R"({"imageName":"r:1","errorDetail":{"code":3,"message":"m"},)"
       R"("progressDetail":{"current":-1,"total":9}})"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(dumped(pull_progress_record("r:1", json::parse(c.item))), c.record) << c.item;
  }
  EXPECT_EQ(dumped(pull_progress_record("r:1", json::parse(R"({"status":1})"))),
            "error: Failed to deserialize JSON: CreateImageInfo: status: expected a string");
}

}  // namespace
}  // namespace kelu::docker
