import type { Page } from "playwright-core";
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import type { GpuInfo, SystemOverview } from "../../core/bridge/native-types.ts";
import type { Localnet } from "../support/localnet.ts";
import { image, modelRecord } from "../support/models.ts";
import { openSignedInPage, type SignedInPage } from "./support/signed-in-page.ts";

const FIXTURE = "tests/browser/fixtures/dashboard-page.html";

const overview: SystemOverview = {
  total_ram: 16_384,
  used_ram: 8192,
  os_name: "linux",
  system_name: "Linux",
  cpu_info: Array.from({ length: 8 }, (_, index) => ({
    name: "Test CPU 8-Core",
    frequency: 3000,
    usage: 10 * (index + 1),
  })),
  network_type: "eth0",
  free_disk_space: 102_400,
};
const gpus: GpuInfo[] = [
  { name: "Intel(R) UHD Graphics", total_memory: 1024, used_memory: 0, usage: 0, is_nvidia: false },
  { name: "NVIDIA Test GPU", total_memory: 8192, used_memory: 512, usage: 5, is_nvidia: true },
];

let net: Localnet;
let page: Page;
let opened: SignedInPage | undefined;
let pageErrors: string[];
let picture: SignedInPage["picture"];

beforeAll(async () => {
  opened = await openSignedInPage(FIXTURE, "device-dashboard", {
    get_system_overview: () => overview,
    get_all_gpu_info: () => gpus,
  });
  ({ net, page, errors: pageErrors, picture } = opened);
});

afterAll(() => opened?.close());

const textOf = (selector: string) => page.locator(selector).first().innerText();

describe("the training dashboard in Chromium", () => {
  it("idle: balance, nodes, the machine's figures and three free slots", async () => {
    await page.evaluate(
      ([model]) => window.pageParts.useModelStore.setState({ allModels: [model!] }),
      [modelRecord("m", "127.0.0.1:5000/kelu-test/object-detection:v1", { localImage: image("a") })],
    );
    await page.getByText("My Nodes (1)").waitFor();
    await page.getByText("CPU:").waitFor();
    expect(await textOf(".job-panel__title")).toBe("AI ON EDGE COMPUTING");
    expect(await page.locator(".job-card--free").count()).toBe(3);
    expect(await textOf(".computer-info")).toContain("Test CPU 8-Core 1.35 GHz (45%)");
    expect(await textOf(".computer-info")).toContain("NVIDIA Test GPU 0.5/8 GB (05%)");
    expect(await textOf(".computer-info")).not.toContain("UHD");
    expect(await textOf(".computer-info")).toContain("8.0/16.0 GB 50%");
    expect(await textOf('[data-testid="member-balance"]')).toBe("0.00");
    expect(await page.locator("#tab-menu-train-ai.menu-item--active").count()).toBe(1);
    await picture("dashboard-idle.png");
  });

  it("the radar's beam shows one step at a time, turns through its steps on the beat, and draws no step twice", async () => {
    const beam = page.locator(".train-radar__scan");
    await beam.waitFor();
    // From here on, every drawing begins by clearing its canvas: count them canvas by canvas.
    await page.evaluate(() => {
      const drawings = new Map<HTMLCanvasElement, number>();
      (window as unknown as { drawings: typeof drawings }).drawings = drawings;
      const clear = CanvasRenderingContext2D.prototype.clearRect;
      CanvasRenderingContext2D.prototype.clearRect = function (...box) {
        drawings.set(this.canvas, (drawings.get(this.canvas) ?? 0) + 1);
        clear.apply(this, box);
      };
    });
    const seen = new Set<number>();
    // Two turns of the beam (three seconds each), looked at four times a beat.
    for (let look = 0; look < 24; look++) {
      const shown = await beam.evaluate((stack) =>
        [...stack.children].flatMap((canvas, step) =>
          getComputedStyle(canvas).visibility === "visible" ? [step] : [],
        ),
      );
      expect(shown).toHaveLength(1);
      seen.add(shown[0]!);
      await page.waitForTimeout(250);
    }
    expect([...seen].sort()).toEqual([0, 1, 2, 3, 4, 5]);
    const drawings = await beam.evaluate((stack) =>
      [...stack.children].map(
        (canvas) => (window as unknown as { drawings: Map<Element, number> }).drawings.get(canvas) ?? 0,
      ),
    );
    expect(Math.max(...drawings)).toBeLessThanOrEqual(1);
  });

  it("running: the job's card with its progress, and the log lines", async () => {
    const { order } = await net.control<{ order: { id: string; reward: number } }>("POST", "poll-orders", {
      order: { reward: 1.75, title: "Object detection", estimateTime: { from: 30, to: 60 } },
    });
    await page.evaluate(async () => {
      const started = await window.pageParts.postForData<{ id: string } & Record<string, unknown>>(
        "/api/v3/ai/start-job",
        { auto: true },
      );
      const jobs = window.pageParts.useJobStore.getState();
      jobs.addPendingJob(started as never);
      jobs.addPendingJob({ ...started, id: `${started.id}-next` } as never);
      jobs.initJob({
        id: started.id,
        percentage: 10,
        status: "Running container",
        containerPercentage: 0,
        showSuccessAnimation: false,
        reward: 0,
        startTime: new Date(Date.now() - 65_000).toISOString(),
      });
      jobs.setContainerProgress(50);
      jobs.addLog({ message: "[Docker] Docker is running: true", level: "info" });
      jobs.addLog({ message: "Creating container zorvane-job", level: "warning" });
      jobs.addLog({ message: "Processing 3 lines from container output", level: "info" });
    });
    const card = page.locator(".job-card--running");
    await card.waitFor();
    expect(await card.locator(".running-job__percent").innerText()).toBe("30%");
    expect(await card.locator(".running-job__status-text").innerText()).toBe("Running container");
    expect(await card.locator(".running-job__id").innerText()).toBe(order.id.slice(-10));
    expect(await card.locator(".count-up").innerText()).toMatch(/^00:01:0\d$/);
    expect(await page.locator(".job-card:not(.job-card--free):not(.job-card--running)").count()).toBe(1);
    expect(await page.locator(".job-card--free").count()).toBe(1);
    const lines = await page.locator(".job-logs__line").allInnerTexts();
    expect(lines[0]).toBe("Processing 3 lines from container output");
    const [newest, oldest] = await Promise.all(
      [0, 2].map((index) => page.locator(".job-logs__line").nth(index).boundingBox()),
    );
    expect(newest!.y).toBeGreaterThan(oldest!.y);
    await picture("dashboard-running.png");
  });

  it("after the job: the success card and the balance raised by the reward", async () => {
    await page.evaluate(async () => {
      const { useJobStore, useAppStore, postForData } = window.pageParts;
      const current = useJobStore.getState().currentJob!;
      const { reward } = await postForData<{ reward: number }>("/api/v3/ai/complete-job", {
        id: current.id,
        payload: { label: "cat" },
      });
      useJobStore.getState().updateCurrentJob({ percentage: 60, reward, showSuccessAnimation: true });
      useAppStore.getState().increaseMemberBalance(reward);
      useJobStore.getState().addLog({ message: `Job ${current.id} completed`, level: "success" });
    });
    await page.locator(".job-card--running svg[aria-label='success']").waitFor();
    expect(await textOf(".job-card--running")).toContain("+1.75");
    expect(await textOf('[data-testid="member-balance"]')).toBe("1.75");
    await page.waitForTimeout(700);
    await picture("dashboard-success.png");
  });

  it("the reward-history dialog with its chart and table", async () => {
    await page.locator(".job-panel__history").click();
    const dialog = page.getByRole("dialog");
    await dialog.locator("tbody tr").first().waitFor();
    expect(await dialog.locator('[data-testid="history-total"]').innerText()).toBe("1.75 KELU");
    expect(await dialog.locator("tbody tr").first().innerText()).toContain("+1.75000");
    await dialog.locator(".recharts-bar-rectangle").first().waitFor();
    expect(await dialog.locator(".recharts-xAxis-tick-labels text").allTextContents()).toEqual(["Today"]);
    await page.waitForTimeout(1200);
    await picture("reward-history.png");
    await page.keyboard.press("Escape");
    await dialog.waitFor({ state: "detached" });
    expect(pageErrors).toEqual([]);
  });
});
