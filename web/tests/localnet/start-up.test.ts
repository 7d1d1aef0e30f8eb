import { createHmac } from "node:crypto";
import { afterAll, beforeAll, beforeEach, describe, expect, it, vi } from "vitest";
import { getErrorMessage } from "../../core/http/error-message.ts";
import { requestClient } from "../../core/http/request-client.ts";
import { getAppConfig, getMemberInfo, postForData, registerDevice } from "../../core/http/start-up-calls.ts";
import { prepareApp } from "../../core/startup/prepare-app.ts";
import { useAppStore } from "../../core/store/app-store.ts";
import { Localnet, type RecordEntry } from "../support/localnet.ts";
import { prepareNetworkPage } from "../support/network-page.ts";

const calls = { registerDevice, getAppConfig, getMemberInfo };

let net: Localnet;
beforeAll(async () => {
  net = await Localnet.start();
});
afterAll(() => net?.stop());
beforeEach(() => {
  vi.spyOn(console, "error").mockImplementation(() => {});
  return () => vi.restoreAllMocks();
});

function header(entry: RecordEntry, name: string): string | undefined {
  return entry.headers.find(([key]) => key.toLowerCase() === name.toLowerCase())?.[1];
}

/** Checks a backend request as the real backend would, independently of the stand-in's verdict. */
function expectSignedRequest(entry: RecordEntry, token?: string) {
  const config = net.envConfig;
  expect(entry.verdict, `${entry.path}: ${entry.verdict.reason}`).toMatchObject({ accepted: true });
  const signed = entry.form === undefined ? entry.body! : "{}";
  expect(header(entry, "Signal")).toBe(createHmac("sha256", net.signingKey).update(signed, "utf8").digest("hex"));
  expect({
    Apikey: header(entry, "Apikey"),
    "Account-Service-Name": header(entry, "Account-Service-Name"),
    appPlatform: header(entry, "appPlatform"),
    appVersionNumber: header(entry, "appVersionNumber"),
    "kelu-ai-network": header(entry, "kelu-ai-network"),
    appVersion: header(entry, "appVersion"),
    Authorization: header(entry, "Authorization"),
  }).toEqual({
    Apikey: config.KELU_AI_API_KEY,
    "Account-Service-Name": config.ACCOUNT_SERVICE_NAME,
    appPlatform: "windows",
    appVersionNumber: "1",
    "kelu-ai-network": net.clientIdentifier,
    appVersion: "0.2.1",
    Authorization: token === undefined ? undefined : `Bearer ${token}`,
  });
  for (const name of ["sentry-trace", "baggage"]) expect(header(entry, name)).toBeUndefined();
}

const backendCalls = async (since: number) =>
  (await net.records(since, "backend")).filter((entry) => entry.method === "POST");

describe("the preparation against the stand-in network", () => {
  it("registers the device on first start, stores it, and asks for no member record", async () => {
    const shim = await prepareNetworkPage(net);
    const since = await net.mark();
    await prepareApp(calls);

    const sent = await backendCalls(since);
    expect(sent.map((entry) => entry.path)).toEqual(["/v2/api/init/register-device", "/v2/api/init/app-config"]);
    for (const entry of sent) expectSignedRequest(entry);
    const device = shim.secureRecords.get("device");
    expect(device).toBeTruthy();
    expect(useAppStore.getState()).toMatchObject({ device, accessToken: null, memberInfo: null, appVersion: "0.2.1" });
    expect(JSON.parse(sent[0]!.body!)).not.toHaveProperty("device");
    expect(JSON.parse(sent[1]!.body!).device).toBe(device);
    expect(JSON.parse(sent[1]!.body!).client_info.identifierForVendor).toBe(
      useAppStore.getState().deviceInfo!.identifierForVendor,
    );
    expect(useAppStore.getState().appConfig).toHaveProperty("aboutUsWebviewUrl");
  });

  it("with a stored device and token registers nothing and fetches the member", async () => {
    const token = await net.memberToken();
    await prepareNetworkPage(net, { device: "device-from-an-earlier-start", accessToken: token });
    const since = await net.mark();
    await prepareApp(calls);

    const sent = await backendCalls(since);
    expect(sent.map((entry) => entry.path)).toEqual(["/v2/api/init/app-config", "/v2/api/member/info"]);
    for (const entry of sent) expectSignedRequest(entry, token);
    expect(useAppStore.getState().memberInfo?.memberInfo.email).toBe("demo@localnet.test");
    expect(useAppStore.getState().device).toBe("device-from-an-earlier-start");
  });

  it("a stored token refused with 401 is deleted and the session cleared; the device stays", async () => {
    const shim = await prepareNetworkPage(net, { device: "device-1", accessToken: "expired-token" });
    await expect(prepareApp(calls)).rejects.toMatchObject({ response: { status: 401 } });
    expect(shim.secureRecords.has("accessToken")).toBe(false);
    expect(shim.secureRecords.get("device")).toBe("device-1");
    expect(useAppStore.getState()).toMatchObject({ accessToken: null, memberInfo: null, device: "device-1" });
  });

  it("keeps a device registered before a later step failed", async () => {
    const shim = await prepareNetworkPage(net);
    await net.control("POST", "faults", { endpoint: "/v2/api/init/app-config", status: 500, times: 1 });
    await expect(prepareApp(calls)).rejects.toMatchObject({ response: { status: 500 } });
    expect(shim.secureRecords.get("device")).toBeTruthy();
    expect(console.error).toHaveBeenCalledWith(
      "Error",
      expect.stringMatching(/^Remote message: |^Internal Server Error$/),
    );
  });
});

describe("the request client against the stand-in network", () => {
  it("signs a multipart upload as {} with the signed fields as parts", async () => {
    const token = await net.memberToken();
    await prepareNetworkPage(net);
    useAppStore.setState({ accessToken: token, device: "device-1", appVersion: "0.2.1" });
    const form = new FormData();
    form.append("file", new Blob(['{"ok":true}'], { type: "application/json" }), "result.json");
    const since = await net.mark();
    const answer = await postForData<{ url: string }>("/api/v5/model/upload", form);
    expect(answer.url).toContain("/files/");
    const [entry] = await backendCalls(since);
    expectSignedRequest(entry!, token);
  });

  it("fails a request that gets no answer in time as unavailable", async () => {
    await prepareNetworkPage(net);
    await net.control("POST", "faults", { endpoint: "/v2/api/init/app-config", delay_ms: 3000, times: 1 });
    const failure = await requestClient
      .post("/v2/api/init/app-config", {}, { timeout: 300 })
      .catch((error: unknown) => error);
    expect(getErrorMessage(failure)).toBe("Service Unavailable");
  });

  it("fails an unreachable backend as unavailable", async () => {
    await prepareNetworkPage(net);
    window.config = { ...window.config, KELU_AI_BASE_URL: "http://127.0.0.1:9" };
    const failure = await registerDevice().catch((error: unknown) => error);
    expect(getErrorMessage(failure)).toBe("Service Unavailable");
  });
});
