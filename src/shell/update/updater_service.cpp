// The "updater" plug-in: the check, the download with progress, the signature and the install.

#include "shell/update/updater_service.hpp"

#include <boost/asio/post.hpp>
#include <mutex>
#include <vector>

#include "http/http_transfer.hpp"
#include "settings.hpp"
#include "shell/plugin_arguments.hpp"
#include "shell/update/update_manifest.hpp"
#include "shell/update/update_package.hpp"

namespace kelu {
namespace {

using nlohmann::json;

constexpr std::size_t manifest_limit = 1 << 20;
constexpr std::uint64_t package_limit = std::uint64_t{512} << 20;

std::string http_failure_text(const HttpOutcome& outcome) {
  return std::get<HttpFailure>(outcome).description;
}

}  // namespace

// One offered release and, once downloaded and verified, its package.
struct UpdaterService::Offer : Resource {
  explicit Offer(UpdateRelease r) : release(std::move(r)) {}

  const UpdateRelease release;
  std::mutex mutex;
  bool busy = false;  // a download or an installation runs
  std::optional<std::vector<std::uint8_t>> verified_package;
};

UpdaterService::UpdaterService(Options options, std::shared_ptr<ResourceTable> resources)
    : options_(std::move(options)), resources_(std::move(resources)) {}

UpdaterService::~UpdaterService() {
  stopping_ = true;
  workers_.join();
}

void UpdaterService::start(PluginHost& host) {
  host_ = &host;
  config_ = host.context().updater;
  current_version_ = host.context().identity.version;
  key_ = parse_minisign_public_key(config_.pubkey);
}

bool UpdaterService::handle(PluginCall& call) {
  if (call.command == "check") {
    boost::asio::post(workers_, [this, responder = std::move(call.responder)]() mutable {
      check(std::move(responder));
    });
    return true;
  }
  const bool then_install = call.command == "download_and_install";
  if (call.command != "download" && call.command != "install" && !then_install) return false;
  const auto rid = integer_argument(call.arguments, "rid");
  if (!rid) return call.responder.reject(rid.error()), true;
  auto offer = resources_->get<Offer>(*rid);
  if (!offer)
    return call.responder.reject("resource id " + std::to_string(*rid) + " is invalid"), true;

  if (call.command == "install") {
    boost::asio::post(workers_, [this, offer, responder = std::move(call.responder)]() mutable {
      const auto installed = install(*offer);
      installed ? responder.resolve(nullptr) : responder.reject(installed.error());
    });
  } else {
    boost::asio::post(workers_, [this, offer, rid = *rid, then_install,
                                 responder = std::move(call.responder)]() mutable {
      download(offer, rid, then_install, std::move(responder));
    });
  }
  return true;
}

void UpdaterService::check(Responder responder) {
  if (config_.endpoints.empty()) return responder.reject("no update endpoint is configured");
  const std::string& endpoint = config_.endpoints.front();
  HttpRequest request;
  request.url = endpoint;
  request.headers = {{"Accept", "application/json"}};
  request.total_timeout = std::chrono::seconds(30);
  request.ca_file = options_.ca_file;
  const HttpOutcome outcome = perform_http_request(request, stopping_);
  if (std::holds_alternative<HttpFailure>(outcome)) {
    return responder.reject("Failed to check for updates: " + http_failure_text(outcome));
  }
  const auto& response = std::get<HttpResponse>(outcome);
  if (response.status == 204) {
    keep_offer(std::nullopt);
    return responder.resolve(nullptr);
  }
  if (response.status < 200 || response.status > 299) {
    return responder.reject("Failed to check for updates: the update host answered status " +
                            std::to_string(response.status));
  }
  if (response.body.size() > manifest_limit) {
    return responder.reject("Failed to check for updates: the update manifest is too large");
  }
  auto release = read_update_manifest(response.body, options_.platform, current_version_);
  if (!release) return responder.reject("Failed to check for updates: " + release.error());
  const auto [offer, rid] = keep_offer(std::move(*release));
  if (!offer) return responder.resolve(nullptr);
  const auto& r = offer->release;
  json answer = {{"available", true},    {"currentVersion", current_version_},
                 {"version", r.version}, {"date", r.date ? json(*r.date) : json(nullptr)},
                 {"body", r.notes},      {"rawJson", r.raw}};
  answer["rid"] = rid;
  responder.resolve(answer);
}

// A check's answer: the same manifest again is the same offer; anything else drops the earlier
// offer, unless it is downloaded or busy (the page may still install that one).
std::pair<std::shared_ptr<UpdaterService::Offer>, std::int64_t> UpdaterService::keep_offer(
    std::optional<UpdateRelease> release) {
  const std::lock_guard lock(offers_mutex_);
  if (latest_offer_) {
    const auto earlier = resources_->get<Offer>(*latest_offer_);
    if (earlier && release && earlier->release.raw == release->raw) {
      return {earlier, *latest_offer_};
    }
    bool in_use = false;
    if (earlier) {
      const std::lock_guard offer_lock(earlier->mutex);
      in_use = earlier->busy || earlier->verified_package;
    }
    if (!in_use) resources_->close(*latest_offer_);
    latest_offer_.reset();
  }
  if (!release) return {nullptr, 0};
  auto offer = std::make_shared<Offer>(std::move(*release));
  latest_offer_ = resources_->add(offer);
  return {offer, *latest_offer_};
}

void UpdaterService::download(std::shared_ptr<Offer> offer, std::int64_t rid, bool then_install,
                              Responder responder) {
  {
    const std::lock_guard lock(offer->mutex);
    if (offer->busy) return responder.reject("the update is being downloaded or installed");
    offer->busy = true;
  }
  Result<void> done = fetch_package(*offer, rid);
  {
    const std::lock_guard lock(offer->mutex);
    offer->busy = false;
  }
  if (done && then_install) done = install(*offer);
  done ? responder.resolve(nullptr) : responder.reject(done.error());
}

Result<void> UpdaterService::fetch_package(Offer& offer, std::int64_t rid) {
  const std::string& url = offer.release.url;
  if (!is_valid_service_url(url)) {
    return fail("Failed to download the update: the package address must be an https URL");
  }
  if (!key_) return fail("Failed to download the update: " + key_.error());

  std::vector<std::uint8_t> package;
  std::string refusal;
  HttpRequest request;
  request.url = url;
  request.total_timeout = std::chrono::hours(2);
  request.stall_timeout = std::chrono::seconds(60);
  request.ca_file = options_.ca_file;
  request.on_final_head = [&](long status, std::optional<std::uint64_t> length) {
    if (status < 200 || status > 299) {
      refusal = "the update host answered status " + std::to_string(status);
      return false;
    }
    if (length && *length > package_limit) {
      refusal = "the update package is too large";
      return false;
    }
    if (length) package.reserve(static_cast<std::size_t>(*length));
    emit(rid, "Started", {{"contentLength", length ? json(*length) : json(nullptr)}});
    return true;
  };
  request.on_body_chunk = [&](std::string_view chunk) {
    if (package.size() + chunk.size() > package_limit) {
      refusal = "the update package is too large";
      return false;
    }
    package.insert(package.end(), chunk.begin(), chunk.end());
    emit(rid, "Progress", {{"chunkLength", chunk.size()}});
    return true;
  };
  const HttpOutcome outcome = perform_http_request(request, stopping_);
  if (!refusal.empty()) return fail("Failed to download the update: " + refusal);
  if (std::holds_alternative<HttpFailure>(outcome)) {
    return fail("Failed to download the update: " + http_failure_text(outcome));
  }
  emit(rid, "Finished", json::object());

  // Nothing of a package is kept, let alone run, before its signature holds.
  if (auto verified = verify_minisign(*key_, offer.release.signature, package); !verified) {
    return fail("Failed to verify the update: " + verified.error());
  }
  const std::lock_guard lock(offer.mutex);
  offer.verified_package = std::move(package);
  return {};
}

// The verified bytes move to the installation and back to the offer only when it fails.
Result<void> UpdaterService::install(Offer& offer) {
  std::vector<std::uint8_t> package;
  {
    const std::lock_guard lock(offer.mutex);
    if (offer.busy) return fail("the update is being downloaded or installed");
    if (!offer.verified_package) return fail("the update has not been downloaded");
    offer.busy = true;
    package = std::move(*offer.verified_package);
    offer.verified_package.reset();
  }
  const auto installed = install_update_package(package, options_.executable);
  const std::lock_guard lock(offer.mutex);
  offer.busy = false;
  if (!installed) offer.verified_package = std::move(package);
  return installed;
}

void UpdaterService::emit(std::int64_t rid, std::string_view event, const json& data) {
  if (host_ == nullptr) return;
  (void)host_->emit(update_download_event, {{"rid", rid}, {"event", event}, {"data", data}});
}

}  // namespace kelu
