// The headers of the two account requests, in order and value, as the account service checks them.
import type { IncomingMessage } from "node:http";
import type { HeaderRule } from "../http/header-rules.ts";
import type { Settings } from "../settings.ts";
import { ACCOUNT_SERVICE_NAME, APP_PLATFORM } from "../wire.ts";

/** The login's eight headers in their order; "Signal" is checked against the body by the login itself. */
export function loginHeaders(settings: Settings): HeaderRule[] {
  return [
    ["signal", () => true],
    ...logoutHeaders(),
    ["content-type", (value) => value === "application/json"],
    ["appversionnumber", (value) => value === "1.0.0"],
    ["kelu-ai-network", (value) => value === settings.clientIdentifier],
  ];
}

/** The logout's four headers in their order; it carries none of the login's others. */
export function logoutHeaders(): HeaderRule[] {
  return [
    ["servicename", (value) => value === `Service ${ACCOUNT_SERVICE_NAME}`],
    ["appplatform", (value) => value === APP_PLATFORM],
    ["appversion", (value) => value === "1.0.0"],
    ["appbuildnumber", (value) => value === "1"],
  ];
}

const ACCOUNT_HEADER_NAMES = new Set([
  "signal",
  "servicename",
  "appplatform",
  "appversion",
  "appbuildnumber",
  "content-type",
  "appversionnumber",
  "kelu-ai-network",
]);

/** The problem with the request's account headers, or undefined when they are exactly `expected`. */
export function accountHeaderProblem(req: IncomingMessage, expected: HeaderRule[]): string | undefined {
  const sent: [string, string][] = [];
  for (let i = 0; i + 1 < req.rawHeaders.length; i += 2) {
    const name = req.rawHeaders[i]!.toLowerCase();
    if (ACCOUNT_HEADER_NAMES.has(name)) sent.push([name, req.rawHeaders[i + 1]!]);
  }
  const sentNames = sent.map(([name]) => name).join(", ");
  const expectedNames = expected.map(([name]) => name).join(", ");
  if (sentNames !== expectedNames) return `headers must be ${expectedNames} in this order, not ${sentNames}`;
  const wrong = expected.find(([, accepts], index) => !accepts(sent[index]![1]));
  return wrong === undefined ? undefined : `Invalid header ${wrong[0]}`;
}
