import { act } from "react";
import { describe, expect, it, vi } from "vitest";
import { getMemberInfo } from "../../core/http/start-up-calls.ts";
import { useAppStore } from "../../core/store/app-store.ts";
import { landsOn, startAppHarness } from "../support/app-harness.tsx";
import type { BridgeShim } from "../support/bridge-shim.ts";
import { prepareNetworkPage } from "../support/network-page.ts";

const app = startAppHarness();
const startPage = () => app.startPage();

describe("Layout against the stand-in network", () => {
  it("first launch: shows the window behind the splash, focuses it 100 ms later, registers and lands on the login page", async () => {
    const shim = await prepareNetworkPage(app.net);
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

  it("later launch with a valid token lands on the main page, stays where the user goes; a 401 returns to the login page", async () => {
    const token = await app.net.memberToken();
    const shim = await prepareNetworkPage(app.net, { device: "device-1", accessToken: token });
    startPage();
    await landsOn("/main/train-ai");
    const modelsEntry = await vi.waitFor(() => {
      const entry = document.querySelector<HTMLElement>("#tab-menu-manage-models");
      expect(entry).not.toBeNull();
      return entry!;
    });
    await act(async () => modelsEntry.click());
    await landsOn("/main/manage-models");
    await new Promise((resolve) => setTimeout(resolve, 200));
    expect(window.location.pathname).toBe("/main/manage-models");

    useAppStore.setState({ accessToken: "revoked-token" });
    await expect(getMemberInfo()).rejects.toMatchObject({ response: { status: 401 } });
    await landsOn("/login/qr");
    expect(shim.secureRecords.has("accessToken")).toBe(false);
  });

  it("an unreachable backend ends the splash on the login page", async () => {
    const shim: BridgeShim = await prepareNetworkPage(app.net);
    window.config = { ...window.config, KELU_AI_BASE_URL: "http://127.0.0.1:9" };
    startPage();
    await landsOn("/login/qr");
    expect(console.error).toHaveBeenCalledWith("error", "Network Error");
    expect(shim.secureRecords.has("device")).toBe(false);
  });

  it("a failed preparation runs again and registers once the backend answers", async () => {
    const shim = await prepareNetworkPage(app.net);
    await app.net.control("POST", "faults", { endpoint: "/v2/api/init/register-device", status: 503, times: 1 });
    startPage();
    await landsOn("/login/qr");
    await vi.waitFor(() => expect(useAppStore.getState().appConfig).not.toBeNull(), { timeout: 10_000 });
    expect(shim.secureRecords.get("device")).toBe(useAppStore.getState().device);
  });
});
