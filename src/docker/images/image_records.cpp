// The engine's image records converted to the page's form.
#include "docker/images/image_records.hpp"

#include <functional>
#include <optional>

#include "docker/engine/engine_client.hpp"

namespace kelu::docker {
namespace {

using nlohmann::json;

// Copies members of an engine object into an answer object in the order of the calls,
// noting the first member of the wrong shape.
class RecordWriter {
 public:
  RecordWriter(const json& from, std::optional<std::string>& fault, std::string where)
      : from_(from), fault_(fault), where_(std::move(where)) {
    if (!from_.is_object()) note("expected an object");
  }

  AnswerValue take() { return std::move(out_); }

  void text(const char* key, bool required = false) {
    copy(
        key, required, [](const json& v) { return v.is_string(); }, "a string");
  }
  void integer(const char* key, bool required = false) {
    copy(
        key, required, [](const json& v) { return v.is_number_integer(); }, "an integer");
  }
  void boolean(const char* key, bool required = false) {
    copy(
        key, required, [](const json& v) { return v.is_boolean(); }, "a boolean");
  }
  // A list of texts; null reads as [].
  void texts(const char* key, bool required = false) {
    collection(key, required, false, text_item);
  }
  // A map of texts; null reads as {}.
  void text_map(const char* key, bool required = false) {
    collection(key, required, true, text_item);
  }
  // A nested record written by `write`.
  void object(const char* key, bool required, const std::function<void(RecordWriter&)>& write) {
    const json* value = member(key, required, false);
    if (value == nullptr) return;
    RecordWriter nested(*value, fault_, where_ + "." + key);
    write(nested);
    out_[key] = nested.take();
  }
  // A list of nested records; null reads as [].
  void objects(const char* key, bool required, const std::function<void(RecordWriter&)>& write) {
    collection(key, required, false, [&](const json& item) {
      RecordWriter nested(item, fault_, where_ + "." + key);
      write(nested);
      return std::optional(nested.take());
    });
  }

 private:
  // The member, or nullptr when it is absent (or null and `null_counts` is false).
  const json* member(const char* key, bool required, bool null_counts) {
    if (!from_.is_object()) return nullptr;
    const auto it = from_.find(key);
    if (it == from_.end() || (it->is_null() && !null_counts)) {
      if (required) note(std::string("missing field `") + key + "`");
      return nullptr;
    }
    return &*it;
  }

  static std::optional<AnswerValue> text_item(const json& item) {
    if (!item.is_string()) return std::nullopt;
    return AnswerValue(item.get<std::string>());
  }

  // A list (with `map`, an object) whose items `convert` turns into answer values (nothing
  // for an item of the wrong shape); null reads as empty.
  void collection(const char* key, bool required, bool map,
                  const std::function<std::optional<AnswerValue>(const json&)>& convert) {
    const json* value = member(key, required, true);
    if (value == nullptr) return;
    AnswerValue items = map ? AnswerValue::object() : AnswerValue::array();
    if (!value->is_null()) {
      if (map ? !value->is_object() : !value->is_array()) {
        return note(std::string(key) + (map ? ": expected a map" : ": expected a list"));
      }
      for (const auto& item : value->items()) {
        auto converted = convert(item.value());
        if (!converted) return note(std::string(key) + ": an item of the wrong shape");
        if (map) {
          items[item.key()] = std::move(*converted);
        } else {
          items.push_back(std::move(*converted));
        }
      }
    }
    out_[key] = std::move(items);
  }

  void copy(const char* key, bool required, bool (*fits)(const json&), const char* what) {
    const json* value = member(key, required, false);
    if (value == nullptr) return;
    if (!fits(*value)) return note(std::string(key) + ": expected " + what);
    out_[key] = AnswerValue(*value);
  }

  void note(std::string what) {
    if (!fault_) fault_ = where_ + ": " + what;
  }

  const json& from_;
  std::optional<std::string>& fault_;
  std::string where_;
  AnswerValue out_ = AnswerValue::object();
};

void descriptor(RecordWriter& w) {
  w.text("mediaType");
  w.text("digest");
  w.integer("size");
}

void platform(RecordWriter& w) {
  w.text("architecture");
  w.text("os");
  w.text("os.version");
  w.texts("os.features");
  w.text("variant");
}

void manifest_summary(RecordWriter& w) {
  w.text("ID", true);
  w.object("Descriptor", true, descriptor);
  w.boolean("Available", true);
  w.object("Size", true, [](RecordWriter& size) {
    size.integer("Total", true);
    size.integer("Content", true);
  });
  w.text("Kind");
  w.object("ImageData", false, [](RecordWriter& data) {
    data.object("Platform", true, platform);
    data.texts("Containers", true);
    data.object("Size", true, [](RecordWriter& size) { size.integer("Unpacked", true); });
  });
  w.object("AttestationData", false, [](RecordWriter& data) { data.text("For", true); });
}

void image_summary(RecordWriter& w) {
  w.text("Id", true);
  w.text("ParentId", true);
  w.texts("RepoTags", true);
  w.texts("RepoDigests", true);
  w.integer("Created", true);
  w.integer("Size", true);
  w.integer("SharedSize", true);
  w.integer("VirtualSize");
  w.text_map("Labels", true);
  w.integer("Containers", true);
  w.objects("Manifests", false, manifest_summary);
}

Result<AnswerValue> written(AnswerValue record, const std::optional<std::string>& fault) {
  if (fault) return fail(undecodable_text(*fault));
  return record;
}

}  // namespace

Result<AnswerValue> image_summary_record(const json& entry) {
  std::optional<std::string> fault;
  RecordWriter writer(entry, fault, "ImageSummary");
  image_summary(writer);
  return written(writer.take(), fault);
}

Result<AnswerValue> image_list_record(const json& list) {
  if (!list.is_array()) return fail(undecodable_text("expected a list of image summaries"));
  AnswerValue records = AnswerValue::array();
  for (const json& entry : list) {
    auto record = image_summary_record(entry);
    if (!record) return record;
    records.push_back(std::move(*record));
  }
  return records;
}

Result<AnswerValue> distribution_record(const json& inspect) {
  std::optional<std::string> fault;
  RecordWriter writer(inspect, fault, "DistributionInspect");
  writer.object("Descriptor", true, descriptor);
  writer.objects("Platforms", true, platform);
  return written(writer.take(), fault);
}

Result<AnswerValue> pull_progress_record(const std::string& image_name, const json& item) {
  std::optional<std::string> fault;
  RecordWriter writer(item, fault, "CreateImageInfo");
  AnswerValue record = AnswerValue::object();
  record["imageName"] = image_name;
  writer.text("id");
  writer.text("error");
  writer.object("errorDetail", false, [](RecordWriter& detail) {
    detail.integer("code");
    detail.text("message");
  });
  writer.text("status");
  writer.text("progress");
  writer.object("progressDetail", false, [](RecordWriter& detail) {
    detail.integer("current");
    detail.integer("total");
  });
  AnswerValue copied = writer.take();
  for (auto& member : copied.items()) record[member.key()] = std::move(member.value());
  return written(std::move(record), fault);
}

}  // namespace kelu::docker
