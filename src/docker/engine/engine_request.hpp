// Engine requests as values. Pure; any thread.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace kelu::docker {

// Request building; every function here is pure (any thread).

// Query options in the order the operation lists them; an absent option is not in the list.
using Query = std::vector<std::pair<std::string, std::string>>;

// One request to the engine API. `path` is the operation's path without the API version prefix
// ("/images/json"); path parts that come from outside are validated by the caller first.
struct EngineRequest {
  std::string method = "GET";
  std::string path;
  Query query;
  // Headers beyond the ones every request carries (Host, Content-Type, Content-Length).
  std::vector<std::pair<std::string, std::string>> headers;
  // The JSON body, where the operation has one.
  std::optional<std::string> body;
};

// A request without extra headers or body.
inline EngineRequest engine_request(std::string method, std::string path, Query query = {}) {
  EngineRequest request;
  request.method = std::move(method);
  request.path = std::move(path);
  request.query = std::move(query);
  return request;
}

// `value` form-urlencoded: ASCII letters, digits and "*-._" kept, a blank as "+", every other
// byte as "%XX" (upper-case hex).
std::string form_encode(std::string_view value);

// The query as "key=value&key=value" with both sides form-encoded; empty for no options.
std::string encode_query(const Query& query);

// The value of the `filters` option: the JSON text of an object mapping each filter name to
// its values, e.g. {"name":["zorvane*"]}.
std::string filters_json(
    const std::vector<std::pair<std::string, std::vector<std::string>>>& filters);

// The bytes of the request's head and body: request line with `version_prefix` + path + query,
// Host, Content-Type "application/json", Content-Length, then the extra headers.
std::string serialize_request(const EngineRequest& request, std::string_view version_prefix);

}  // namespace kelu::docker
