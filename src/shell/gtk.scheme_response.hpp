// Answering requests of the application's scheme in WebKitGTK. Main thread only.

#pragma once

#include <webkit2/webkit2.h>

#include <memory>
#include <string>
#include <string_view>

#include "assets.hpp"
#include "result.hpp"
#include "stream_offers.hpp"

namespace kelu {

// Answers a request of the application's scheme: status 200 with the asset's bytes, content
// type and the page's Content-Security-Policy `policy`, or a not-found error with the failure's
// text. Main thread only.
void finish_scheme_request(WebKitURISchemeRequest* request, Result<ServedAsset> served,
                           std::string_view policy);

// Answers a request of the application's scheme with a claimed stream: status 200, its length
// and its bytes as they arrive (read on GLib's worker threads). A failure of the stream fails
// the read; the stream is closed when WebKit lets go of it. Main thread only.
void finish_scheme_request(WebKitURISchemeRequest* request, std::shared_ptr<OfferedStream> stream);

}  // namespace kelu
