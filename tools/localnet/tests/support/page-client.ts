// Requests as the app sends them to the backend and the account service, with knobs to get them wrong.
import { randomUUID } from "node:crypto";
import { sign } from "../../src/signature.ts";
import type { Settings } from "../../src/settings.ts";
import { ACCOUNT_SERVICE_NAME } from "../../src/wire.ts";
import { request, type Reply } from "./http.ts";
import type { TestNet } from "./testnet.ts";

export function signedFields(device?: string): Record<string, unknown> {
  return {
    request_id: randomUUID(),
    time_request: String(Date.now()),
    lang: "en-US",
    client_info: { platform: "linux", identifierForVendor: "0b7c5f2e-1111-4222-8333-444455556666" },
    timezone: "Asia/Ho_Chi_Minh",
    timeZoneOffset: "07:00",
    timeZoneMiniSeconds: 7 * 3_600_000,
    ...(device === undefined ? {} : { device }),
  };
}

export interface BackendCall {
  /** The caller's fields; the signed fields are added after them. */
  fields?: Record<string, unknown>;
  /** Sent as the body instead of the caller's fields plus the signed fields. */
  rawBody?: string;
  token?: string;
  /** Header changes: a value replaces the header, null leaves it out. */
  headers?: Record<string, string | null>;
}

export function fixedHeaders(settings: Settings): Record<string, string> {
  return {
    Apikey: settings.apiKey,
    "Account-Service-Name": ACCOUNT_SERVICE_NAME,
    appPlatform: "windows",
    appVersionNumber: "1",
    "kelu-ai-network": settings.clientIdentifier,
    appVersion: "0.2.1",
  };
}

export function postBackend(testNet: TestNet, path: string, call: BackendCall = {}): Promise<Reply> {
  const body = call.rawBody ?? JSON.stringify({ ...call.fields, ...signedFields() });
  const headers: Record<string, string | null> = {
    Accept: "application/json, text/plain, */*",
    "Content-Type": "application/json",
    ...(call.token === undefined ? {} : { Authorization: `Bearer ${call.token}` }),
    Signal: sign(testNet.settings.signingKeys.kelu, body, "hex"),
    ...fixedHeaders(testNet.settings),
    ...call.headers,
  };
  return request(testNet.net.urls.backend + path, { method: "POST", headers: present(headers), body });
}

/** A multipart upload: the file part, then the signed fields as text parts; signed as "{}". */
export async function uploadResult(
  testNet: TestNet,
  token: string,
  file: Blob,
  name: string,
  signedText = "{}",
): Promise<Reply> {
  const form = new FormData();
  form.append("file", file, name);
  for (const [key, value] of Object.entries(signedFields())) {
    form.append(key, typeof value === "string" ? value : JSON.stringify(value));
  }
  const encoded = new Request("http://localnet/", { method: "POST", body: form });
  const headers = {
    "Content-Type": encoded.headers.get("content-type")!,
    Authorization: `Bearer ${token}`,
    Signal: sign(testNet.settings.signingKeys.kelu, signedText, "hex"),
    ...fixedHeaders(testNet.settings),
  };
  return request(testNet.net.urls.backend + "/api/v5/model/upload", {
    method: "POST",
    headers: Object.entries(headers),
    body: Buffer.from(await encoded.arrayBuffer()),
  });
}

export function loginBody(identifier: { email: string } | { phone: string }, password: string): string {
  return JSON.stringify({
    password,
    lang: "en-US",
    timeRequest: String(Date.now()),
    request_id: randomUUID(),
    ...identifier,
  });
}

/** The login headers in the app's order; `headers` replaces values (null leaves one out), `order` reorders. */
export function loginHeaders(
  settings: Settings,
  body: string,
  headers: Record<string, string | null> = {},
): [string, string][] {
  return present({
    Signal: sign(settings.signingKeys.account, body, "base64"),
    servicename: `Service ${ACCOUNT_SERVICE_NAME}`,
    appPlatform: "windows",
    appVersion: "1.0.0",
    appBuildNumber: "1",
    "Content-Type": "application/json",
    appVersionNumber: "1.0.0",
    "kelu-ai-network": settings.clientIdentifier,
    ...headers,
  });
}

export function login(testNet: TestNet, body: string, headers?: [string, string][]): Promise<Reply> {
  return request(testNet.net.urls.account + "/v2/api/account/login", {
    method: "POST",
    headers: headers ?? loginHeaders(testNet.settings, body),
    body,
  });
}

/** Logs the demo member in and answers the access token. */
export async function memberToken(testNet: TestNet): Promise<string> {
  const reply = await login(testNet, loginBody({ email: "demo@localnet.test" }, "demo-pass-1"));
  if (reply.status !== 200) throw new Error(`login failed: ${reply.status} ${reply.body}`);
  return reply.json().data.accessToken;
}

function present(headers: Record<string, string | null>): [string, string][] {
  return Object.entries(headers).filter((entry): entry is [string, string] => entry[1] !== null);
}
