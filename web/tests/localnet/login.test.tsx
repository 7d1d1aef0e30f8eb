import { afterEach, describe, expect, it, vi } from "vitest";
import { confirmLogout, logout } from "../../core/session/logout.ts";
import { useAppStore } from "../../core/store/app-store.ts";
import { landsOn, startAppHarness } from "../support/app-harness.tsx";
import type { BridgeShim } from "../support/bridge-shim.ts";
import { prepareNetworkPage } from "../support/network-page.ts";

const app = startAppHarness();
afterEach(() => app.net.control("POST", "faults", { clear: true }));

async function startPage(shim: BridgeShim, path: "/login/qr" | "/main/train-ai" = "/login/qr"): Promise<BridgeShim> {
  app.startPage();
  await landsOn(path);
  if (path === "/login/qr") {
    await vi.waitFor(() => expect(document.querySelector('[data-testid="login-panel-account"]')).not.toBeNull());
  }
  return shim;
}

function buttonNamed(label: string, within: ParentNode = document): HTMLButtonElement {
  const found = [...within.querySelectorAll<HTMLButtonElement>("button")].find(
    (button) => button.textContent === label,
  );
  if (found === undefined) throw new Error(`no button "${label}"`);
  return found;
}

/** Types as a user would: React sees an input event with the new value. */
function typeInto(input: HTMLInputElement, value: string): void {
  Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, "value")!.set!.call(input, value);
  input.dispatchEvent(new Event("input", { bubbles: true }));
}

async function submitLogin(identifier: string, password: string): Promise<void> {
  await vi.waitFor(() => expect(document.querySelector('input[name="identifier"]')).not.toBeNull());
  typeInto(document.querySelector('input[name="identifier"]')!, identifier);
  typeInto(document.querySelector('input[name="password"]')!, password);
  const login = buttonNamed("Login", document.querySelector("form")!);
  await vi.waitFor(() => expect(login.disabled).toBe(false));
  login.click();
}

const dialog = () => document.querySelector<HTMLElement>('[role="dialog"]');

describe("the login page against the stand-in network", () => {
  it("a refused account login shows the service's message and leaves the form usable", async () => {
    await startPage(await prepareNetworkPage(app.net));
    await submitLogin("demo@localnet.test", "wrong-password");
    await vi.waitFor(() => expect(document.body.textContent).toContain("Incorrect account or password"));
    expect(buttonNamed("Login", document.querySelector("form")!).disabled).toBe(false);
    expect((document.querySelector('input[name="password"]') as HTMLInputElement).value).toBe("wrong-password");
    expect(window.location.pathname).toBe("/login/qr");
  });

  it("an unreachable account service shows Service Unavailable", async () => {
    const shim = await prepareNetworkPage(app.net);
    await app.net.control("POST", "faults", { endpoint: "/v2/api/account/login", drop: true });
    await startPage(shim);
    await submitLogin("demo@localnet.test", "demo-pass-1");
    await vi.waitFor(() => expect(document.body.textContent).toContain("Service Unavailable"));
  });

  it("a phone login signs in and lands on the main page", async () => {
    const shim = await startPage(await prepareNetworkPage(app.net));
    buttonNamed("Phone Number").click();
    await submitLogin("0123456789", "demo-pass-1");
    await landsOn("/main/train-ai");
    expect(shim.secureRecords.get("accessToken")).toBe(useAppStore.getState().accessToken);
  });

  it("a deep-link token the backend refuses asks nothing, stores nothing and stays on the login page", async () => {
    const shim = await startPage(await prepareNetworkPage(app.net));
    await vi.waitFor(() => expect(shim.listenerCount("deep-link://new-url")).toBe(1));
    shim.emit("deep-link://new-url", ["kelu-ai-desktop://login/callback?token=forged-token"]);
    await vi.waitFor(() => expect(console.error).toHaveBeenCalledWith("Error", expect.any(String)));
    expect(dialog()).toBeNull();
    expect(shim.secureRecords.has("accessToken")).toBe(false);
    expect(useAppStore.getState()).toMatchObject({ accessToken: null, memberInfo: null });
    expect(window.location.pathname).toBe("/login/qr");
  });

  it("opens the account site's pages in a new window and About Us only when configured", async () => {
    const open = vi.spyOn(window, "open").mockImplementation(() => null);
    const shim = await startPage(await prepareNetworkPage(app.net));
    buttonNamed("Forgot password?").click();
    buttonNamed("Register").click();
    const base = app.net.envConfig.ACCOUNT_LOGIN_BASE_URL;
    expect(open.mock.calls.map(([url]) => url)).toEqual([
      `${base}/password-reset/request?continue=&redirect_url=&ref=`,
      `${base}/register?continue=&redirect_url=&ref=`,
    ]);

    buttonNamed("About Us").click();
    expect(shim.callsOf("plugin:opener|open_url")).toEqual([]);
    const appConfig = useAppStore.getState().appConfig!;
    useAppStore.setState({ appConfig: { ...appConfig, aboutUsWebviewUrl: { tabAboutUs: "https://about.test/" } } });
    await vi.waitFor(() => {
      buttonNamed("About Us").click();
      expect(shim.callsOf("plugin:opener|open_url").map((call) => call.args)).toEqual([{ url: "https://about.test/" }]);
    });
  });
});

describe("logout against the stand-in network", () => {
  it.each([
    ["answers", undefined],
    ["cannot be reached", { endpoint: "/v2/api/account/logout", drop: true }],
  ])(
    "when the account service %s, Logout returns to the login page and the next start shows it",
    async (_name, fault) => {
      const token = await app.net.memberToken();
      const shim = await startPage(
        await prepareNetworkPage(app.net, { device: "device-1", accessToken: token }),
        "/main/train-ai",
      );
      if (fault) await app.net.control("POST", "faults", fault);
      const since = await app.net.mark();

      const asked = confirmLogout().then((confirmed) => (confirmed ? logout() : undefined));
      await vi.waitFor(() => expect(dialog()?.textContent).toContain("Are you sure you want to logout?"));
      buttonNamed("Logout", dialog()!).click();
      await asked;
      await landsOn("/login/qr");
      expect(shim.secureRecords.has("accessToken")).toBe(false);
      expect(shim.secureRecords.get("device")).toBe("device-1");
      const logouts = (await app.net.records(since, "account")).filter(
        (entry) => entry.path === "/v2/api/account/logout",
      );
      expect(logouts).toHaveLength(1);
      expect(logouts[0]!.method).toBe("GET");
    },
  );

  it("dismissing the question leaves the member signed in", async () => {
    const token = await app.net.memberToken();
    const shim = await startPage(
      await prepareNetworkPage(app.net, { device: "device-1", accessToken: token }),
      "/main/train-ai",
    );
    const asked = confirmLogout();
    await vi.waitFor(() => expect(dialog()).not.toBeNull());
    document.dispatchEvent(new KeyboardEvent("keydown", { key: "Escape" }));
    await expect(asked).resolves.toBe(false);
    expect(shim.secureRecords.get("accessToken")).toBe(token);
    expect(window.location.pathname).toBe("/main/train-ai");
  });
});
