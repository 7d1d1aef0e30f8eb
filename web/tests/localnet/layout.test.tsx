import { createRoot, type Root } from "react-dom/client";
import { afterAll, afterEach, beforeAll, beforeEach, describe, expect, it, vi } from "vitest";
import { getMemberInfo } from "../../core/http/start-up-calls.ts";
import { App } from "../../core/startup/App.tsx";
import { useAppStore } from "../../core/store/app-store.ts";
import { queryClient } from "../../core/store/query-client.ts";
import type { BridgeShim } from "../support/bridge-shim.ts";
import { Localnet } from "../support/localnet.ts";
import { prepareNetworkPage } from "../support/network-page.ts";

let net: Localnet;
let root: Root | undefined;

beforeAll(async () => {
  net = await Localnet.start();
});
afterAll(() => net?.stop());
beforeEach(() => {
  vi.spyOn(console, "error").mockImplementation(() => {});
  queryClient.clear();
  window.history.replaceState(null, "", "/");
});
afterEach(() => {
  root?.unmount();
  root = undefined;
  vi.restoreAllMocks();
});

function startPage(): void {
  const element = document.createElement("div");
  document.body.replaceChildren(element);
  root = createRoot(element);
  root.render(<App />);
}

const landsOn = (path: string) => vi.waitFor(() => expect(window.location.pathname).toBe(path), { timeout: 10_000 });

describe("Layout against the stand-in network", () => {
  it("first launch: shows the window behind the splash, focuses it 100 ms later, registers and lands on the login page", async () => {
    const shim = await prepareNetworkPage(net);
    startPage();
    await vi.waitFor(() =>
      expect(document.querySelector('[data-testid="loading-page"] img[alt="logo"]')).not.toBeNull(),
    );
    await landsOn("/login/qr");
    expect(document.querySelector('[data-testid="loading-page"]')).toBeNull();

    await vi.waitFor(() => expect(shim.callsOf("plugin:window|set_focus")).toHaveLength(1));
    const [show] = shim.callsOf("plugin:window|show");
    const [focus] = shim.callsOf("plugin:window|set_focus");
    expect(show!.at).toBeLessThanOrEqual(shim.callsOf("generate_signature")[0]!.at);
    expect(focus!.at - show!.at).toBeGreaterThanOrEqual(95);
    expect(shim.secureRecords.get("device")).toBeTruthy();
    expect(shim.callsOf("generate_signature")).toHaveLength(2);
  });

  it("later launch with a valid token lands on the main page; a 401 later returns to the login page", async () => {
    const token = await net.memberToken();
    const shim = await prepareNetworkPage(net, { device: "device-1", accessToken: token });
    startPage();
    await landsOn("/main/train-ai");

    useAppStore.setState({ accessToken: "revoked-token" });
    await expect(getMemberInfo()).rejects.toMatchObject({ response: { status: 401 } });
    await landsOn("/login/qr");
    expect(shim.secureRecords.has("accessToken")).toBe(false);
  });

  it("an unreachable backend ends the splash on the login page", async () => {
    const shim: BridgeShim = await prepareNetworkPage(net);
    window.config = { ...window.config, KELU_AI_BASE_URL: "http://127.0.0.1:9" };
    startPage();
    await landsOn("/login/qr");
    expect(console.error).toHaveBeenCalledWith("error", "Network Error");
    expect(shim.secureRecords.has("device")).toBe(false);
  });

  it("a failed preparation runs again and registers once the backend answers", async () => {
    const shim = await prepareNetworkPage(net);
    await net.control("POST", "faults", { endpoint: "/v2/api/init/register-device", status: 503, times: 1 });
    startPage();
    await landsOn("/login/qr");
    await vi.waitFor(() => expect(useAppStore.getState().appConfig).not.toBeNull(), { timeout: 10_000 });
    expect(shim.secureRecords.get("device")).toBe(useAppStore.getState().device);
  });
});
