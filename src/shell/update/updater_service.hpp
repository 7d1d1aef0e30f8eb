// The "updater" plug-in: checking for, downloading and installing an update.
// start() and handle() on the main thread; the work runs on the service's own threads.

#pragma once

#include <atomic>
#include <boost/asio/thread_pool.hpp>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "app_context.hpp"
#include "shell/app_builder.hpp"
#include "shell/resource_table.hpp"
#include "shell/update/minisign.hpp"
#include "shell/update/update_manifest.hpp"

namespace kelu {

// The event that carries the progress of a download: {"rid", "event", "data"} with the events
// "Started" {"contentLength"}, "Progress" {"chunkLength"} and "Finished".
inline constexpr std::string_view update_download_event = "updater://download";

// The "updater" plug-in: check answers an offer for a newer release of the configured manifest
// (or null); download {rid} fetches the offer's package and verifies its minisign signature with
// the configured key; install {rid} puts the verified package's program in place of the running
// executable; download_and_install {rid} does both. An offer is a resource of the page; a check
// that answers the same manifest again answers the same offer, and one that answers anything
// else drops the earlier offer (unless it is downloaded, or being downloaded or installed). The
// endpoint, the key and the running version come from the application context at start().
//
// Thread contract: start() and handle() on the main thread. The network and the file work run
// on the service's own threads; answers and events come from there. The destructor stops the
// transfers and waits for them.
class UpdaterService : public StartingPluginService {
 public:
  struct Options {
    std::string platform;                          // the manifest's platform key
    std::filesystem::path executable;              // the installed program
    std::optional<std::filesystem::path> ca_file;  // tests only
  };

  UpdaterService(Options options, std::shared_ptr<ResourceTable> resources);
  ~UpdaterService() override;

  void start(PluginHost& host) override;
  bool handle(PluginCall& call) override;

 private:
  struct Offer;

  void check(Responder responder);
  void download(std::shared_ptr<Offer> offer, std::int64_t rid, bool then_install,
                Responder responder);
  Result<void> fetch_package(Offer& offer, std::int64_t rid);
  Result<void> install(Offer& offer);
  void emit(std::int64_t rid, std::string_view event, const nlohmann::json& data);
  std::pair<std::shared_ptr<Offer>, std::int64_t> keep_offer(std::optional<UpdateRelease> release);

  Options options_;
  UpdaterConfig config_;
  std::string current_version_;
  Result<MinisignPublicKey> key_ = fail("the update service has not started");
  std::shared_ptr<ResourceTable> resources_;
  PluginHost* host_ = nullptr;
  std::mutex offers_mutex_;
  std::optional<std::int64_t> latest_offer_;  // the resource id of the last check's offer
  std::atomic<bool> stopping_{false};
  boost::asio::thread_pool workers_{2};
};

}  // namespace kelu
