import type { Page } from "playwright-core";
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import type { BridgeShim } from "../support/bridge-shim.ts";
import { Localnet } from "../support/localnet.ts";
import { buildPage } from "./support/build-page.ts";
import { launchChromium, type Browser } from "./support/chromium.ts";
import { installPageBridge } from "./support/page-bridge.ts";
import { recordingProxy } from "./support/recording-proxy.ts";
import { serveFolder, type StaticServer } from "./support/static-server.ts";

let net: Localnet;
let browser: Browser;
let pageServer: StaticServer;
let socketPageServer: StaticServer;

beforeAll(async () => {
  const [started, launched, dist, socketDist] = await Promise.all([
    Localnet.start(),
    launchChromium(),
    buildPage(),
    buildPage("tests/browser/fixtures/socket-page.html"),
  ]);
  net = started;
  browser = launched;
  pageServer = await serveFolder(dist);
  socketPageServer = await serveFolder(socketDist, "tests/browser/fixtures/socket-page.html");
});

afterAll(async () => {
  await browser?.close();
  await pageServer?.close();
  await socketPageServer?.close();
  await net?.stop();
});

async function openPage(origin: string, path = "/"): Promise<{ page: Page; shim: BridgeShim; console: string[] }> {
  const page = await browser.context.newPage();
  const lines: string[] = [];
  page.on("console", (message) => lines.push(message.text()));
  page.on("pageerror", (error) => lines.push(`pageerror: ${error.message}`));
  const shim = await installPageBridge(page, net);
  await page.goto(origin + path);
  return { page, shim, console: lines };
}

describe("the built page in Chromium", () => {
  it("starts, registers the device with a signed request and lands on the login route", async () => {
    const since = await net.mark();
    const { page, shim, console } = await openPage(pageServer.origin);
    await page.waitForURL("**/login/qr", { timeout: 20_000 });

    expect(shim.calls[0]!.cmd).toBe("load_env_config");
    expect(shim.callsOf("plugin:window|show")).toHaveLength(1);
    expect(shim.secureRecords.get("device")).toBeTruthy();
    const backend = (await net.records(since, "backend")).filter((entry) => entry.method === "POST");
    expect(backend.map((entry) => [entry.path, entry.verdict.accepted])).toEqual([
      ["/v2/api/init/register-device", true],
      ["/v2/api/init/app-config", true],
    ]);
    for (const entry of backend) {
      expect(entry.headers.map(([name]) => name.toLowerCase())).not.toContain("sentry-trace");
    }
    expect(console.filter((line) => line.startsWith("pageerror"))).toEqual([]);
    await page.close();
  });

  it("sends the extra headers on the long-polling requests and not on the WebSocket upgrade", async () => {
    const proxy = await recordingProxy(net.urls.jobSocket);
    const { page } = await openPage(socketPageServer.origin, "/tests/browser/fixtures/socket-page.html");
    await page.waitForFunction(() => window.config !== undefined);
    const headers = {
      "my-platform": "windows",
      "identifier-for-vendor": "5d0c6a3e-8f1b-4c2d-9e7a-1b2c3d4e5f60",
      "device-token": "device-1",
      "app-version": "0.2.1",
    };
    const config = net.envConfig;
    const transport = await page.evaluate(
      ({ url, username, password, headers }) => window.openSocketClient(url, username, password, headers),
      { url: proxy.url, username: config.JOB_LOG_SOCKET_USERNAME, password: config.JOB_LOG_SOCKET_PASSWORD, headers },
    );
    expect(transport).toBe("websocket");

    const polling = proxy.passed.filter((entry) => entry.kind === "http" && entry.method !== "OPTIONS");
    const upgrades = proxy.passed.filter((entry) => entry.kind === "upgrade");
    expect(polling.length).toBeGreaterThanOrEqual(1);
    expect(polling[0]!.url).toMatch(/^\/socket\.io\/\?EIO=4&transport=polling/);
    for (const entry of polling) expect(entry.headers).toMatchObject(headers);
    expect(upgrades).toHaveLength(1);
    expect(upgrades[0]!.url).toMatch(/^\/socket\.io\/\?EIO=4&transport=websocket&sid=/);
    for (const name of Object.keys(headers)) expect(upgrades[0]!.headers).not.toHaveProperty(name);
    await page.close();
    await proxy.close();
  });
});
