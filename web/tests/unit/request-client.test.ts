import { AxiosError, type AxiosAdapter, type AxiosResponse, type InternalAxiosRequestConfig } from "axios";
import { createHmac } from "node:crypto";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { getTimezoneOffset } from "../../core/http/timezone.ts";
import { requestClient } from "../../core/http/request-client.ts";
import { useAppStore } from "../../core/store/app-store.ts";
import { getDeviceInfo, type DeviceInfo } from "../../core/store/device-info.ts";
import { CLIENT_IDENTIFIER } from "../../core/build-settings.ts";
import { OFFLINE_CONFIG, OFFLINE_SIGNING_KEY, preparePage } from "../support/page-fixture.ts";
import { setBridge, type BridgeShim } from "../support/bridge-shim.ts";

const SIGNED_FIELDS = [
  "request_id",
  "time_request",
  "lang",
  "client_info",
  "timezone",
  "timeZoneOffset",
  "timeZoneMiniSeconds",
];
const UUID_V4 = /^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$/;

const sign = (text: string) => createHmac("sha256", OFFLINE_SIGNING_KEY).update(text, "utf8").digest("hex");

/** Sends one request through the client and answers what it would have put on the wire. */
async function sent(body?: unknown, status = 200): Promise<InternalAxiosRequestConfig> {
  let captured: InternalAxiosRequestConfig | undefined;
  const adapter: AxiosAdapter = async (config) => {
    captured = config;
    const response: AxiosResponse = { status, statusText: "", headers: {}, config, data: { status, data: {} } };
    if (status >= 300)
      throw new AxiosError(`Request failed with status code ${status}`, "ERR_BAD_REQUEST", config, {}, response);
    return response;
  };
  try {
    await requestClient.post("/v2/api/test", body, { adapter });
  } finally {
    expect(captured, "the request was not sent").toBeDefined();
  }
  return captured!;
}

let shim: BridgeShim;
let deviceInfo: DeviceInfo;
const originalTz = process.env.TZ;

beforeEach(async () => {
  shim = await preparePage();
  deviceInfo = await getDeviceInfo();
});

afterEach(() => {
  vi.useRealTimers();
  vi.restoreAllMocks();
  if (originalTz === undefined) delete process.env.TZ;
  else process.env.TZ = originalTz;
});

describe("the request step", () => {
  it("sends a POST without body as the signed fields alone, signed over the exact text", async () => {
    vi.useFakeTimers({ now: new Date("2024-01-15T08:00:00Z"), toFake: ["Date"] });
    process.env.TZ = "Asia/Bangkok";
    const config = await sent();
    const text = config.data as string;
    const body = JSON.parse(text);
    expect(Object.keys(body)).toEqual(SIGNED_FIELDS);
    expect(body).toMatchObject({
      time_request: String(Date.parse("2024-01-15T08:00:00Z")),
      lang: "en-US",
      client_info: null,
      timeZoneOffset: "07:00",
      timeZoneMiniSeconds: 7 * 3_600_000,
    });
    expect(body.request_id).toMatch(UUID_V4);
    expect(body.timezone).toBe("Asia/Bangkok");
    expect(config.headers.get("Signal")).toBe(sign(text));
    expect(config.headers.get("Content-Type")).toBe("application/json");
    expect(config.headers.get("Authorization")).toBeUndefined();
    expect(config.baseURL).toBe(OFFLINE_CONFIG.KELU_AI_BASE_URL);
  });

  it.each([
    ["Asia/Kolkata", "05:30", 5.5 * 3_600_000],
    ["Asia/Kathmandu", "05:45", 5.75 * 3_600_000],
    ["America/St_Johns", "03:30", -3.5 * 3_600_000],
    ["America/Phoenix", "07:00", -7 * 3_600_000],
    ["UTC", "00:00", 0],
  ])("in %s the offset reads %s and %d ms", async (zone, offset, milliseconds) => {
    vi.useFakeTimers({ now: new Date("2024-01-15T08:00:00Z"), toFake: ["Date"] });
    process.env.TZ = zone;
    expect(getTimezoneOffset()).toBe(offset);
    const body = JSON.parse((await sent()).data as string);
    expect([body.timeZoneOffset, body.timeZoneMiniSeconds]).toEqual([offset, milliseconds]);
    expect(Object.is(body.timeZoneMiniSeconds, -0)).toBe(false);
  });

  it("puts the caller's fields first, then the signed fields with the device token; a same-named field gives way", async () => {
    useAppStore.setState({ accessToken: "token-1", device: "device-1", deviceInfo, appVersion: "0.2.1" });
    const config = await sent({ page: 2, lang: "xx", nested: { a: [1, "ü"] } });
    const text = config.data as string;
    const body = JSON.parse(text);
    expect(Object.keys(body)).toEqual(["page", "nested", ...SIGNED_FIELDS, "device"]);
    expect(body).toMatchObject({ page: 2, lang: "en-US", device: "device-1", client_info: deviceInfo });
    expect(Object.keys(body.client_info)).toEqual(Object.keys(deviceInfo));
    expect(config.headers.get("Signal")).toBe(sign(text));
    expect(config.headers.get("Authorization")).toBe("Bearer token-1");
    expect(config.headers.get("appVersion")).toBe("0.2.1");
  });

  it("gives every request its own request id", async () => {
    const first = JSON.parse((await sent()).data as string);
    const second = JSON.parse((await sent()).data as string);
    expect(first.request_id).not.toBe(second.request_id);
  });

  it("appends the signed fields as text parts after the caller's, and signs a multipart body as {}", async () => {
    useAppStore.setState({ device: "device-1", deviceInfo });
    const form = new FormData();
    form.append("file", new Blob(["result"]), "result.json");
    form.append("jobId", "j-1");
    const config = await sent(form);
    const entries = [...(config.data as FormData).entries()];
    expect(entries.map(([name]) => name)).toEqual(["file", "jobId", ...SIGNED_FIELDS, "device"]);
    const parts = Object.fromEntries(entries.filter(([, value]) => typeof value === "string"));
    expect(JSON.parse(parts.client_info as string)).toEqual(deviceInfo);
    expect(Number(parts.timeZoneMiniSeconds)).toBeTypeOf("number");
    expect(parts.device).toBe("device-1");
    expect(config.headers.get("Signal")).toBe(sign("{}"));
  });

  it("sends a body of another kind without signed fields or signature", async () => {
    const config = await sent("plain text");
    expect(config.data).toBe("plain text");
    expect(config.headers.has("Signal")).toBe(false);
  });

  it("sets the fixed headers, with version 0.0.0 while the version is unknown", async () => {
    const headers = (await sent()).headers;
    expect({
      Apikey: headers.get("Apikey"),
      "Account-Service-Name": headers.get("Account-Service-Name"),
      appPlatform: headers.get("appPlatform"),
      appVersionNumber: headers.get("appVersionNumber"),
      "kelu-ai-network": headers.get("kelu-ai-network"),
      appVersion: headers.get("appVersion"),
      Accept: headers.get("Accept"),
    }).toEqual({
      Apikey: OFFLINE_CONFIG.KELU_AI_API_KEY,
      "Account-Service-Name": OFFLINE_CONFIG.ACCOUNT_SERVICE_NAME,
      appPlatform: "windows",
      appVersionNumber: "1",
      "kelu-ai-network": CLIENT_IDENTIFIER,
      appVersion: "0.0.0",
      Accept: "application/json, text/plain, */*",
    });
    expect(CLIENT_IDENTIFIER).toMatch(/^[0-9a-f]{18}$/);
  });

  it("fails without sending when the signature cannot be made", async () => {
    vi.spyOn(console, "error").mockImplementation(() => {});
    setBridge({
      invoke: () => Promise.reject("signing failed"),
      listen: () => Promise.resolve(() => {}),
      takeBytes: () => Promise.reject("no bytes"),
    });
    const adapter = vi.fn();
    await expect(requestClient.post("/v2/api/test", {}, { adapter })).rejects.toBe("signing failed");
    expect(adapter).not.toHaveBeenCalled();
  });
});

describe("the answer step", () => {
  it("on 401 to a request with the current token deletes the stored token and ends the session", async () => {
    const logged = vi.spyOn(console, "error").mockImplementation(() => {});
    shim.secureRecords.set("accessToken", "token-1");
    shim.secureRecords.set("device", "device-1");
    const member = { accountId: 1, memberInfo: { fullName: "", email: "", phone: "", avatar: "" } };
    useAppStore.setState({ accessToken: "token-1", memberInfo: member, device: "device-1" });
    await expect(sent({}, 401)).rejects.toBeInstanceOf(AxiosError);
    expect(shim.secureRecords.has("accessToken")).toBe(false);
    expect(shim.secureRecords.get("device")).toBe("device-1");
    expect(useAppStore.getState()).toMatchObject({ accessToken: null, memberInfo: null, device: "device-1" });
    expect(logged).toHaveBeenCalledWith("Error", "Unauthorized");
  });

  it("on 401 to a request sent with an older token leaves the new session alone", async () => {
    vi.spyOn(console, "error").mockImplementation(() => {});
    shim.secureRecords.set("accessToken", "token-2");
    useAppStore.setState({ accessToken: "token-1" });
    let release!: () => void;
    const answered = new Promise<void>((resolve) => (release = resolve));
    const adapter: AxiosAdapter = async (config) => {
      await answered;
      const response: AxiosResponse = { status: 401, statusText: "", headers: {}, config, data: {} };
      throw new AxiosError("Request failed with status code 401", "ERR_BAD_REQUEST", config, {}, response);
    };
    const request = requestClient.post("/v2/api/test", {}, { adapter });
    await vi.waitFor(() => expect(shim.callsOf("generate_signature")).toHaveLength(1));
    useAppStore.setState({ accessToken: "token-2" });
    release();
    await expect(request).rejects.toBeInstanceOf(AxiosError);
    expect(shim.secureRecords.get("accessToken")).toBe("token-2");
    expect(useAppStore.getState().accessToken).toBe("token-2");
  });

  it("writes only the failure's text to the console, never tokens, key or signature", async () => {
    const logged = vi.spyOn(console, "error").mockImplementation(() => {});
    useAppStore.setState({ accessToken: "secret-token", device: "secret-device" });
    await expect(sent({}, 500)).rejects.toBeInstanceOf(AxiosError);
    expect(logged).toHaveBeenCalledTimes(1);
    expect(logged.mock.calls[0]).toEqual(["Error", "Internal Server Error"]);
  });
});
