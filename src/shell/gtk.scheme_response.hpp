// Answering requests of the application's scheme in WebKitGTK. Main thread only.

#pragma once

#include <webkit2/webkit2.h>

#include <string_view>

#include "assets.hpp"
#include "result.hpp"

namespace kelu {

// Answers a request of the application's scheme: status 200 with the asset's bytes, content
// type and the page's Content-Security-Policy `policy`, or a not-found error with the failure's
// text. Main thread only.
void finish_scheme_request(WebKitURISchemeRequest* request, Result<ServedAsset> served,
                           std::string_view policy);

}  // namespace kelu
