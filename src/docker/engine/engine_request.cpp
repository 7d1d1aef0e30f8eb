// Engine requests: method, path and query as the Engine API takes them.
#include "docker/engine/engine_request.hpp"

#include <nlohmann/json.hpp>

namespace kelu::docker {

std::string form_encode(std::string_view value) {
  static constexpr char hex[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(value.size());
  for (const char c : value) {
    const auto byte = static_cast<unsigned char>(c);
    const bool kept = (byte >= 'a' && byte <= 'z') || (byte >= 'A' && byte <= 'Z') ||
                      (byte >= '0' && byte <= '9') || byte == '*' || byte == '-' || byte == '.' ||
                      byte == '_';
    if (kept) {
      out += c;
    } else if (byte == ' ') {
      out += '+';
    } else {
      out += '%';
      out += hex[byte >> 4];
      out += hex[byte & 0x0F];
    }
  }
  return out;
}

std::string encode_query(const Query& query) {
  std::string out;
  for (const auto& [key, value] : query) {
    if (!out.empty()) out += '&';
    out += form_encode(key);
    out += '=';
    out += form_encode(value);
  }
  return out;
}

std::string filters_json(
    const std::vector<std::pair<std::string, std::vector<std::string>>>& filters) {
  nlohmann::ordered_json object = nlohmann::ordered_json::object();
  for (const auto& [name, values] : filters) object[name] = values;
  return object.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

std::string serialize_request(const EngineRequest& request, std::string_view version_prefix) {
  std::string out = request.method;
  out += ' ';
  out += version_prefix;
  out += request.path;
  if (const std::string query = encode_query(request.query); !query.empty()) {
    out += '?';
    out += query;
  }
  const std::string_view body = request.body ? std::string_view(*request.body) : "";
  out += " HTTP/1.1\r\nHost: localhost\r\nContent-Type: application/json\r\nContent-Length: ";
  out += std::to_string(body.size());
  out += "\r\n";
  for (const auto& [name, value] : request.headers) {
    out += name;
    out += ": ";
    out += value;
    out += "\r\n";
  }
  out += "\r\n";
  out += body;
  return out;
}

}  // namespace kelu::docker
