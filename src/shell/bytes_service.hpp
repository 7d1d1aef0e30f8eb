// The built-in "bytes" plug-in, by which the page takes the bytes that a command's answer
// offered, and the page's side of that hand-over. Main thread only.

#pragma once

#include <functional>
#include <memory>
#include <string>

#include "result.hpp"
#include "shell/plugin.hpp"
#include "stream_offers.hpp"

namespace kelu {

// Where a claimed stream's bytes go: into the page of the window "main", as one byte array.
// Main thread only; `done` is called once, on the main thread, when the page holds the bytes
// or with the reason why it does not (the stream's own failure among them).
class PageBytes {
 public:
  virtual ~PageBytes() = default;
  virtual void hand_over(const std::string& name, std::shared_ptr<OfferedStream> stream,
                         std::function<void(Result<void>)> done) = 0;
};

// The "bytes" plug-in: take {stream} claims the stream that a command offered by that name
// (StreamOffers: once, so a second take of it finds nothing) and answers null once its bytes
// are in the page, or the failure's text. The access list lets only the window "main" call it.
// Main thread only; the answer may come later, on the main thread.
class BytesService : public PluginService {
 public:
  // `offers` may be null: then nothing is ever offered.
  BytesService(std::shared_ptr<StreamOffers> offers, PageBytes& page);

  bool handle(PluginCall& call) override;

 private:
  std::shared_ptr<StreamOffers> offers_;
  PageBytes& page_;
};

}  // namespace kelu
