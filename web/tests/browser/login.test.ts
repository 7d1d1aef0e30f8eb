import type { Page } from "playwright-core";
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import type { BridgeShim } from "../support/bridge-shim.ts";
import { Localnet } from "../support/localnet.ts";
import { buildPage } from "./support/build-page.ts";
import { launchChromium, type Browser } from "./support/chromium.ts";
import { emitPageEvent, installPageBridge } from "./support/page-bridge.ts";
import { serveFolder, type StaticServer } from "./support/static-server.ts";

let net: Localnet;
let pageServer: StaticServer;

beforeAll(async () => {
  const [started, dist] = await Promise.all([Localnet.start(), buildPage()]);
  net = started;
  pageServer = await serveFolder(dist);
});

afterAll(async () => {
  await pageServer?.close();
  await net?.stop();
});

async function openLoginPage(browser: Browser): Promise<{ page: Page; shim: BridgeShim; errors: string[] }> {
  const page = await browser.context.newPage();
  const errors: string[] = [];
  page.on("pageerror", (error) => errors.push(error.message));
  const shim = await installPageBridge(page, net);
  await page.goto(pageServer.origin);
  await page.waitForURL("**/login/qr", { timeout: 20_000 });
  await page.getByTestId("login-panel-account").waitFor();
  return { page, shim, errors };
}

const MAIN = "**/main/train-ai";

describe("signing in on the built page in Chromium", () => {
  let browser: Browser;
  beforeAll(async () => {
    browser = await launchChromium();
  });
  afterAll(() => browser?.close());

  it("account login lands on the main page, stores the token and sends the login body in its order", async () => {
    const since = await net.mark();
    const { page, shim, errors } = await openLoginPage(browser);
    await page.getByPlaceholder("Enter your email").fill("demo@localnet.test");
    await page.getByPlaceholder("Enter password").fill("demo-pass-1");
    await page.locator("form").getByRole("button", { name: "Login" }).click();
    await page.waitForURL(MAIN, { timeout: 20_000 });

    expect(shim.secureRecords.get("accessToken")).toMatch(/^lnt-at/);
    const [login] = await net.records(since, "account");
    expect(login!.verdict).toMatchObject({ accepted: true });
    expect(Object.keys(JSON.parse(login!.body!))).toEqual(["password", "lang", "timeRequest", "request_id", "email"]);
    expect(JSON.parse(login!.body!)).toMatchObject({ lang: "en-US", email: "demo@localnet.test" });
    expect(errors).toEqual([]);
    await page.close();
  });

  it("a QR login emitted by the stand-in lands on the main page", async () => {
    const { page, shim } = await openLoginPage(browser);
    await page.getByTestId("login-type-icon").click();
    await page.getByTestId("qr-square").locator("svg").waitFor({ timeout: 20_000 });
    await expect
      .poll(async () => (await net.control<{ qrSockets: number }>("GET", "state")).qrSockets, { timeout: 10_000 })
      .toBeGreaterThanOrEqual(1);
    const { delivered, accessToken } = await net.control<{ delivered: number; accessToken: string }>(
      "POST",
      "qr-login",
      {},
    );
    expect(delivered).toBeGreaterThanOrEqual(1);
    await page.waitForURL(MAIN, { timeout: 20_000 });
    expect(shim.secureRecords.get("accessToken")).toBe(accessToken);
    // The QR-login channel went away with the panel.
    await expect
      .poll(async () => (await net.control<{ qrSockets: number }>("GET", "state")).qrSockets, { timeout: 10_000 })
      .toBe(0);
    await page.close();
  });

  it("a deep-link login asks whose account it opens and stores the token only on confirm", async () => {
    const { page, shim } = await openLoginPage(browser);
    const token = await net.memberToken();
    const link = [`kelu-ai-desktop://login/callback?token=${token}`];

    await emitPageEvent(page, "deep-link://new-url", link);
    const dialog = page.getByRole("dialog");
    await dialog.waitFor({ timeout: 10_000 });
    expect(await dialog.textContent()).toContain("demo@localnet.test");
    await dialog.getByRole("button", { name: "Cancel" }).click();
    await dialog.waitFor({ state: "detached" });
    expect(shim.secureRecords.has("accessToken")).toBe(false);
    expect(new URL(page.url()).pathname).toBe("/login/qr");

    await emitPageEvent(page, "deep-link://new-url", link);
    await dialog.getByRole("button", { name: "Login" }).click();
    await page.waitForURL(MAIN, { timeout: 20_000 });
    expect(shim.secureRecords.get("accessToken")).toBe(token);
    await page.close();
  });

  it("switches the login page to another language with the chooser and keeps it for the next start", async () => {
    const { page } = await openLoginPage(browser);
    await page.getByRole("button", { name: "English" }).click();
    const chooser = page.getByRole("dialog", { name: "Language" });
    await chooser.waitFor();
    expect(await chooser.getByRole("radio").count()).toBe(21);
    await chooser.getByRole("radio", { name: "Deutsch (German)" }).click();
    await chooser.getByRole("button", { name: "OK" }).click();
    await page.getByRole("heading", { name: "Willkommen bei Kelu AI" }).waitFor();
    expect(await page.evaluate(() => localStorage.getItem("language"))).toBe("de-DE");

    await page.reload();
    await page.getByRole("heading", { name: "Willkommen bei Kelu AI" }).waitFor({ timeout: 20_000 });
    await page.evaluate(() => localStorage.clear());
    await page.close();
  });
});

describe("a first start in a browser that prefers German", () => {
  it("shows the login page in German and stores the detected language", async () => {
    const browser = await launchChromium("de-DE");
    try {
      const { page } = await openLoginPage(browser);
      await page.getByRole("heading", { name: "Willkommen bei Kelu AI" }).waitFor({ timeout: 20_000 });
      await page.getByRole("button", { name: "Deutsch (German)" }).waitFor();
      expect(await page.evaluate(() => localStorage.getItem("language"))).toBe("de-DE");
    } finally {
      await browser.close();
    }
  });
});
