// English texts.

export const enUS: Record<string, string> = {
  "error.http.bad_request": "Bad Request",
  "error.http.unauthorized": "Unauthorized",
  "error.http.forbidden": "Forbidden",
  "error.http.not_found": "Not Found",
  "error.http.method_not_allowed": "Method Not Allowed",
  "error.http.not_acceptable": "Not Acceptable",
  "error.http.proxy_authentication_required": "Proxy Authentication Required",
  "error.http.request_timeout": "Request Timeout",
  "error.http.conflict": "Conflict",
  "error.http.gone": "Gone",
  "error.http.length_required": "Length Required",
  "error.http.precondition_failed": "Precondition Failed",
  "error.http.payload_too_large": "Payload Too Large",
  "error.http.internal_server_error": "Internal Server Error",
  "error.http.bad_gateway": "Bad Gateway",
  "error.http.service_unavailable": "Service Unavailable",
  "error.no_internet_connection": "No internet connection",
};
