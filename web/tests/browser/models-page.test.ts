import type { Locator, Page } from "playwright-core";
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import type { GpuInfo, ImageSummary, SystemOverview } from "../../core/bridge/native-types.ts";
import type { PullProgressPayload } from "../../work/models/model-record.ts";
import type { BridgeShim } from "../support/bridge-shim.ts";
import { deferred } from "../support/deferred.ts";
import { image } from "../support/models.ts";
import { openSignedInPage, type SignedInPage } from "./support/signed-in-page.ts";

// The page with its stores reachable from the test.
const FIXTURE = "tests/browser/fixtures/dashboard-page.html";
const DEFAULT_MODEL_ID = "OBJECT_DETECTION_Yvm5HpozEH";

const overview: SystemOverview = {
  total_ram: 16_384,
  used_ram: 4096,
  os_name: "linux",
  system_name: "Linux",
  cpu_info: [{ name: "Test CPU", frequency: 3000, usage: 10 }],
  network_type: "eth0",
  free_disk_space: 102_400,
};
const gpus: GpuInfo[] = [];

let opened: SignedInPage | undefined;
let page: Page;
let shim: BridgeShim;
let defaultImage: string;
let engineUp = false;
let images: ImageSummary[] = [];
const pull = deferred<null>();

beforeAll(async () => {
  opened = await openSignedInPage(FIXTURE, "device-models", {
    get_system_overview: () => overview,
    get_all_gpu_info: () => gpus,
    docker_ping: () => {
      if (!engineUp) throw "Docker connection error: the engine does not answer";
      return null;
    },
    docker_is_docker_desktop_installed: () => true,
    docker_config_and_start: () => null,
    docker_remove_all_zorvane_containers: () => null,
    docker_get_list_images: () => images,
    docker_pull_image: () => pull.promise,
  });
  ({ page, shim } = opened);
  const catalogue = await page.evaluate(() =>
    window.pageParts.postForData<{ items: { id: string; dockerName: string }[] }>(
      "/api/v5/prompt-app/config-models",
      {},
    ),
  );
  defaultImage = catalogue.items.find((item) => item.id === DEFAULT_MODEL_ID)!.dockerName;
});

afterAll(() => opened?.close());

const picture = (name: string) => opened!.picture(name);
const progress = (record: Omit<PullProgressPayload, "imageName">) =>
  page.evaluate((payload) => window.handleDockerPullingLogs!(payload), { imageName: defaultImage, ...record });

/**
 * Waits for a highlight to come to rest on its target. The tour measures its target on a beat and
 * slides its boxes there, so a box that holds still for a moment can still be on its way.
 */
async function expectSameBox(highlight: Locator, target: Locator) {
  const offBy = async () => {
    const [shown, wanted] = [await highlight.boundingBox(), await target.boundingBox()];
    if (shown === null || wanted === null) return Infinity;
    return Math.max(...(["x", "y", "width", "height"] as const).map((side) => Math.abs(shown[side] - wanted[side])));
  };
  await expect.poll(offBy, { timeout: 10_000, interval: 100 }).toBeLessThanOrEqual(1);
}

describe("the models page, the diagnosis and the tour in Chromium", () => {
  it("the tour's highlight matches its targets under a page zoom, and leads to the install button", async () => {
    await page.evaluate(() => {
      document.body.style.zoom = "1.2";
      window.pageParts.useAppStore.getState().setHasUpdate(false);
    });
    const intro = page.getByRole("dialog", { name: "Welcome to Kelu AI PC" });
    await intro.waitFor();
    await picture("tour-intro.png");
    await page.keyboard.press("Escape");
    await intro.getByRole("button", { name: "Get Started" }).click();
    const highlight = page.locator('[data-testid="tour-highlight"]');
    await highlight.waitFor();
    await expectSameBox(highlight, page.locator("#tab-menu-manage-models"));
    await picture("tour-step-1.png");

    await highlight.click();
    await page.waitForURL("**/main/manage-models");
    const card = page.locator(`[id="${DEFAULT_MODEL_ID}"]`);
    await card.waitFor();
    await expectSameBox(highlight, card);
    await expectSameBox(page.locator(".tour-click-area"), card.locator("button").first());
    await picture("tour-step-2.png");
    await page.locator(".tour-click-area").click();
    await page.locator(".tour-layer").waitFor({ state: "detached" });
    await page.evaluate(() => {
      document.body.style.zoom = "";
    });
    expect(shim.callsOf("docker_pull_image").map((call) => call.args)).toEqual([
      { image: defaultImage, prevImage: null },
    ]);
  });

  it("shows the pull on the card and in the panel, then Installing, then the model installed", async () => {
    const card = page.locator(`[id="${DEFAULT_MODEL_ID}"]`);
    await progress({ id: "v1", status: "Pulling from kelu-test/object-detection" });
    await progress({ id: "aaaaaaaaaaaa", status: "Pulling fs layer" });
    await progress({ id: "bbbbbbbbbbbb", status: "Pulling fs layer" });
    await progress({ id: "aaaaaaaaaaaa", status: "Downloading", progressDetail: { current: 300, total: 1000 } });
    await progress({ id: "bbbbbbbbbbbb", status: "Downloading", progressDetail: { current: 100, total: 1000 } });
    const ring = card.locator(".progress-ring");
    await ring.waitFor();
    expect(await ring.getAttribute("aria-valuenow")).toBe("20");
    await card.click();
    const panel = page.locator(".selected-model");
    await panel.locator(".download-detail").waitFor();
    expect(await panel.locator(".download-detail__percent").innerText()).toBe("Downloading (20.0%)");
    expect(await panel.locator(".download-detail__sizes").innerText()).toBe("400.00B of 1.95KB downloaded");
    await picture("models-downloading.png");

    await progress({ id: "aaaaaaaaaaaa", status: "Pull complete" });
    await progress({ id: "bbbbbbbbbbbb", status: "Extracting", progressDetail: { current: 1000, total: 1000 } });
    await panel.getByRole("button", { name: "Installing" }).waitFor();
    expect(await card.locator(".install-button").innerText()).toBe("Installing");

    images = [image("default", defaultImage)];
    pull.resolve(null);
    await page.getByText("Object Detection installed successfully").waitFor();
    await panel.locator(".selected-model__uninstall").waitFor();
    await page.keyboard.press("Escape");
    await panel.waitFor({ state: "detached" });
    await page.locator('[data-tab="installed"]', { hasText: "Models installed1" }).waitFor();
    expect(await page.locator('[data-tab="all"]').innerText()).toBe("All models\n0");
    await page.locator('[data-tab="installed"]').click();
    await card.locator('[role="switch"][aria-checked="true"]').waitFor();
    await picture("models-installed.png");
  });

  it("disables the installed model only after the confirmation", async () => {
    const toggle = page.locator(`[id="${DEFAULT_MODEL_ID}"] [role="switch"]`);
    await toggle.click();
    const question = page.locator(".ask-popup");
    expect(await question.locator(".ask-popup__message").innerText()).toBe(
      "Disabling this model means the AI process will no longer accept jobs related to it. " +
        "Are you sure you want to disable this model?",
    );
    await question.getByRole("button", { name: "Cancel" }).click();
    expect(await toggle.getAttribute("aria-checked")).toBe("true");
    await toggle.click();
    await page.locator(".ask-popup").getByRole("button", { name: "Confirm" }).click();
    await page.locator(`[id="${DEFAULT_MODEL_ID}"] [role="switch"][aria-checked="false"]`).waitFor();
    expect(
      await page.evaluate(
        (id) => window.pageParts.useModelStore.getState().allModels.find((model) => model.id === id)?.isEnabled,
        DEFAULT_MODEL_ID,
      ),
    ).toBe(false);
  });

  it("diagnoses the engine that does not answer and starts Docker from the dialog", async () => {
    const button = page.locator(".diagnosis-button");
    await button.waitFor();
    await button.click();
    const dialog = page.getByRole("dialog", { name: "Error Diagnosis" });
    expect(await dialog.locator('[data-testid="diagnosis-engine"]').innerText()).toContain("Docker is not started");
    expect(await dialog.locator('[data-testid="diagnosis-installed"]').innerText()).toContain("Docker is installed");
    await picture("diagnosis-problem.png");
    await dialog.getByRole("button", { name: "Start Docker" }).click();
    expect(shim.callsOf("docker_config_and_start").length).toBeGreaterThanOrEqual(2);
    engineUp = true;
    await dialog.getByText("Docker is running").waitFor({ timeout: 10_000 });
    await dialog.getByText("Your system is ready to use Kelu AI.").waitFor();
    await button.waitFor({ state: "detached" });
    await page.keyboard.press("Escape");
    await dialog.waitFor({ state: "detached" });
    expect(opened!.errors).toEqual([]);
  });
});
