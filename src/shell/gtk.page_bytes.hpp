// The bytes of an answer handed to the page over WebKitGTK. Main thread only.

#pragma once

#include "shell/bytes_service.hpp"
#include "shell/gtk.page_view.hpp"

namespace kelu {

// Hands a stream's bytes to the page of `page`'s web view: a GLib worker thread gathers them
// into a memory file (memfd, never on disk) as they arrive; the page's web process gets that
// file's descriptor at once and word of every 16 MiB that come, and its module (page_extension/)
// copies them into a Uint8Array of the stream's declared size meanwhile, which it hands to the
// command bridge after the last byte. So the bytes cross in a few large parts, whatever their
// count, where a response body would cross in thousands of 8 KiB pieces.
//
// Thread contract: hand_over() on the main thread; `done` is called on the main thread, inside
// the host's guarded() (`loop` runs its tasks so).
class GtkPageBytes : public PageBytes {
 public:
  GtkPageBytes(PageViewHost& host, EventLoop& loop, const GtkPageView& page)
      : host_(host), loop_(loop), page_(page) {}

  void hand_over(const std::string& name, std::shared_ptr<OfferedStream> stream,
                 std::function<void(Result<void>)> done) override;

 private:
  PageViewHost& host_;
  EventLoop& loop_;
  const GtkPageView& page_;
};

}  // namespace kelu
