// A test page built from a fixture, served on loopback and opened in Chromium with the bridge
// shim, signed in with the stand-in network's member and landed on the training dashboard.
import { mkdirSync } from "node:fs";
import { join } from "node:path";
import { fileURLToPath } from "node:url";
import type { Page } from "playwright-core";
import type { BridgeShim, CommandHandler } from "../../support/bridge-shim.ts";
import { Localnet } from "../../support/localnet.ts";
import { buildPage } from "./build-page.ts";
import { launchChromium, type Browser } from "./chromium.ts";
import { installPageBridge } from "./page-bridge.ts";
import { serveFolder, type StaticServer } from "./static-server.ts";

/** Reference pictures of the pages, kept with the test output. */
const PICTURES = fileURLToPath(new URL("../../../test-output/screenshots/", import.meta.url));

export interface SignedInPage {
  net: Localnet;
  page: Page;
  shim: BridgeShim;
  /** The page's uncaught errors. */
  errors: string[];
  picture(name: string): Promise<unknown>;
  close(): Promise<void>;
}

export async function openSignedInPage(
  fixture: string,
  device: string,
  commands: Record<string, CommandHandler>,
): Promise<SignedInPage> {
  mkdirSync(PICTURES, { recursive: true });
  const [net, browser, dist]: [Localnet, Browser, string] = await Promise.all([
    Localnet.start(),
    launchChromium(),
    buildPage(fixture),
  ]);
  const server: StaticServer = await serveFolder(dist, fixture);
  const page = await browser.context.newPage();
  await page.setViewportSize({ width: 1280, height: 800 });
  const errors: string[] = [];
  page.on("pageerror", (error) => errors.push(error.message));
  const shim = await installPageBridge(page, net, {
    secureRecords: { device, accessToken: await net.memberToken() },
    commands,
  });
  await page.goto(`${server.origin}/`);
  await page.waitForURL("**/main/train-ai", { timeout: 20_000 });
  return {
    net,
    page,
    shim,
    errors,
    picture: (name) => page.screenshot({ path: join(PICTURES, name), animations: "disabled" }),
    close: async () => {
      await browser.close();
      await server.close();
      await net.stop();
    },
  };
}
