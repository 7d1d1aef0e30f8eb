// The headers every backend request carries, and the check a real backend makes of them.
import type { IncomingHttpHeaders } from "node:http";
import { headerProblem } from "../http/header-rules.ts";
import type { Settings } from "../settings.ts";
import { ACCOUNT_SERVICE_NAME, APP_PLATFORM, VERSION_TEXT } from "../wire.ts";
import { refuse } from "./envelope.ts";

/** Request headers the page sets itself; the CORS preflight allows exactly these. */
export const PAGE_HEADERS = [
  "Authorization",
  "Signal",
  "Apikey",
  "Account-Service-Name",
  "appPlatform",
  "appVersionNumber",
  "kelu-ai-network",
  "appVersion",
  "Content-Type",
];

export function checkFixedHeaders(headers: IncomingHttpHeaders, settings: Settings): void {
  const apiKey = headers["apikey"];
  if (apiKey === undefined) throw refuse(403, "Missing Apikey");
  if (apiKey !== settings.apiKey) throw refuse(403, "Invalid Apikey");
  const problem = headerProblem(headers, [
    ["account-service-name", (value) => value === ACCOUNT_SERVICE_NAME],
    ["appplatform", (value) => value === APP_PLATFORM],
    ["appversionnumber", (value) => value === "1"],
    ["kelu-ai-network", (value) => value === settings.clientIdentifier],
    ["appversion", (value) => VERSION_TEXT.test(value)],
  ]);
  if (problem !== undefined) throw refuse(400, problem);
}

/** The session token of a "Bearer" Authorization header, if it has one. */
export function bearerToken(headers: IncomingHttpHeaders): string | undefined {
  const match = /^Bearer (\S+)$/.exec(headers.authorization ?? "");
  return match?.[1];
}
