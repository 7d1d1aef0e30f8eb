import type { Page } from "playwright-core";
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { DOWNLOAD_EVENT } from "../../core/bridge/self-update.ts";
import type { BridgeShim } from "../support/bridge-shim.ts";
import { DEVICE_UUID } from "../support/bridge-shim.ts";
import { deferred } from "../support/deferred.ts";
import { TrayFake } from "../support/tray-fake.ts";
import { updateOffer } from "../support/update-offer.ts";
import { emitPageEvent } from "./support/page-bridge.ts";
import { openSignedInPage, type SignedInPage } from "./support/signed-in-page.ts";

const FIXTURE = "tests/browser/fixtures/dashboard-page.html";
const OFFER = updateOffer("0.3.0", { body: "\nFaster job start\nFewer failed uploads\n" });

const tray = new TrayFake();
const downloadDone = deferred<void>();
let opened: SignedInPage | undefined;
let page: Page;
let shim: BridgeShim;

beforeAll(async () => {
  opened = await openSignedInPage(FIXTURE, "device-updates", {
    ...tray.commands(),
    "plugin:updater|check": () => OFFER,
    "plugin:updater|download": async (args) => {
      expect(args).toEqual({ rid: OFFER.rid });
      await emitPageEvent(page, DOWNLOAD_EVENT, { rid: OFFER.rid, event: "Started", data: { contentLength: 1000 } });
      await emitPageEvent(page, DOWNLOAD_EVENT, { rid: OFFER.rid, event: "Progress", data: { chunkLength: 400 } });
      await downloadDone.promise;
      return null;
    },
    "plugin:updater|install": () => null,
  });
  ({ page, shim } = opened);
});

afterAll(() => opened?.close());

const picture = (name: string) => opened!.picture(name);
const dialog = () => page.getByRole("dialog");

describe("updates in Chromium", () => {
  it("the first scheduled check offers the new version with its notes", async () => {
    await dialog().getByText("New version available 0.3.0").waitFor();
    expect(await dialog().locator(".update-dialog__notes").innerText()).toBe("Faster job start\nFewer failed uploads");
    expect(await dialog().locator("button").allInnerTexts()).toEqual(["Update now", "Later"]);
    // 384 of the page's own pixels wide, whatever zoom the page is drawn at.
    expect(await dialog().evaluate((element) => (element as HTMLElement).offsetWidth)).toBe(384);
    expect(await page.evaluate(() => window.pageParts.useAppStore.getState().hasUpdate)).toBe(true);
    await picture("update-offered.png");
  });

  it("downloads with a progress bar, then waits for the queued job behind the banner", async () => {
    await page.evaluate(() =>
      window.pageParts.useJobStore.setState({ pendingJobs: [{ id: "job-in-queue" } as never] }),
    );
    await dialog().getByRole("button", { name: "Update now" }).click();
    await dialog().getByText("Downloading update...").waitFor();
    await page.waitForFunction(
      () => document.querySelector('[role="progressbar"]')?.getAttribute("aria-valuenow") === "40",
    );
    const fill = await page.locator(".simple-progress__fill").boundingBox();
    const track = await page.locator(".simple-progress").boundingBox();
    expect(fill!.width / track!.width).toBeCloseTo(0.4, 2);
    expect(await dialog().locator("button").count()).toBe(0);
    await picture("update-downloading.png");

    downloadDone.resolve();
    await dialog().getByText("Update in progress...").waitFor();
    await dialog().waitFor({ state: "detached" });
    const banner = page.locator(".pending-install-banner");
    expect(await banner.innerText()).toBe("Application will update after complete all pending jobs");
    const bannerBox = await banner.boundingBox();
    expect(bannerBox!.x + bannerBox!.width).toBeGreaterThan(1280 - 40);
    expect(bannerBox!.y).toBeLessThan(40);
    expect(shim.callsOf("plugin:updater|install")).toEqual([]);
    await picture("update-pending.png");

    await page.evaluate(() => window.pageParts.useJobStore.setState({ pendingJobs: [] }));
    await expect.poll(() => shim.callsOf("plugin:process|restart").length).toBe(1);
    expect(shim.callsOf("plugin:updater|install").map((call) => call.args)).toEqual([{ rid: OFFER.rid }]);
  });

  it("the tray carries its four entries", () => {
    expect(tray.openTrays()).toEqual([{ id: "main", texts: ["Show window", "Check for updates", "—", "Quit"] }]);
  });

  it("the settings page: the start-up switch and the device identifier", async () => {
    await page.evaluate(() => {
      window.history.pushState(null, "", "/main/settings");
      window.dispatchEvent(new PopStateEvent("popstate"));
    });
    await page.locator(".settings-navbar").getByText("Settings").waitFor();
    expect(await page.locator('[data-testid="device-id"]').innerText()).toBe(DEVICE_UUID);
    expect(await page.locator(".menu-item--active").count()).toBe(0);
    const toggle = page.getByRole("switch");
    expect(await toggle.getAttribute("aria-checked")).toBe("false");
    await toggle.click();
    await page.waitForFunction(
      () => document.querySelector('[role="switch"]')?.getAttribute("aria-checked") === "true",
    );
    expect(shim.autostartEnabled).toBe(true);
    await page.waitForTimeout(400);
    await picture("settings.png");
  });

  it("the profile popup shows the switch as the settings page left it", async () => {
    await page.locator(".sidebar__avatar").click();
    const popup = page.locator(".profile-popup");
    await popup.getByText("Version 0.2.1").waitFor();
    await page.waitForFunction(
      () => document.querySelector('.profile-popup [role="switch"]')?.getAttribute("aria-checked") === "true",
    );
    await picture("profile-popup.png");
    await page.keyboard.press("Escape");
    await popup.waitFor({ state: "detached" });
    expect(opened!.errors).toEqual([]);
  });
});
