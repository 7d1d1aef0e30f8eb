import { act, useState } from "react";
import { afterEach, beforeAll, beforeEach, describe, expect, it, vi } from "vitest";
import type { GpuInfo, SystemOverview } from "../../core/bridge/native-types.ts";
import { useAppStore } from "../../core/store/app-store.ts";
import { ComputerInfo } from "../../pages/computer/ComputerInfo.tsx";
import { BalanceCard } from "../../pages/nodes/BalanceCard.tsx";
import { CloudNodes } from "../../pages/nodes/CloudNodes.tsx";
import { CLOUD_NODES_KEY, REWARD_HISTORY_KEY } from "../../pages/nodes/earning-queries.ts";
import { RewardHistoryModal } from "../../pages/nodes/RewardHistoryModal.tsx";
import { GPUS_INFO_KEY, SYSTEM_OVERVIEW_KEY } from "../../work/system/system-queries.ts";
import type { BridgeShim } from "../support/bridge-shim.ts";
import { cloudNode as node, rewardHistory as history } from "../support/earnings.ts";
import { OFFLINE_CONFIG, preparePage } from "../support/page-fixture.ts";
import { click, renderView, unmountViews } from "../support/render-view.tsx";

let shim: BridgeShim;
beforeEach(async () => {
  shim = await preparePage({ commands: { "plugin:opener|open_url": () => null } });
});
afterEach(() => {
  unmountViews();
  vi.restoreAllMocks();
});

describe("the balance card", () => {
  it("follows the store's balance in balance form", async () => {
    useAppStore.setState({ memberBalance: 1234567.891 });
    const view = await renderView(<BalanceCard />);
    expect(view.text()).toBe("1,234,567.89");
    await act(async () => useAppStore.getState().increaseMemberBalance(0.25));
    expect(view.text()).toBe("1,234,568.14");
  });
});

describe("the node panel", () => {
  it("lists the active nodes with their cards", async () => {
    const view = await renderView(<CloudNodes />, {
      answers: [
        [
          CLOUD_NODES_KEY,
          {
            item: [
              node("1001"),
              node("1002", { status: "PENDING" }),
              node("1003", { cardBrand: "Intel", totalReward: 0 }),
              node("1004", { expiredAt: "2000-01-01T00:00:00.000Z" }),
            ],
          },
        ],
      ],
    });
    expect(view.text()).toContain("My Nodes (2)");
    const cards = [...view.container.querySelectorAll(".cloud-node")];
    expect(cards.map((card) => card.querySelector(".cloud-node__line--dim")!.textContent)).toEqual([
      "#1001Expiry date: Dec 14, 2099",
      "#1003Expiry date: Dec 14, 2099",
    ]);
    expect(cards[0]!.querySelector<HTMLImageElement>(".cloud-node__brand img")!.alt).toBe("nvidia");
    expect(cards[1]!.querySelector(".cloud-node__brand img")).toBeNull();
    expect(cards.map((card) => card.querySelector<HTMLElement>(".cloud-node__fill")!.style.width)).toEqual([
      "10%",
      "0%",
    ]);
    expect(cards[0]!.querySelector(".cloud-node__reward")!.textContent).toBe("150.0/1.5K");
    expect(view.container.querySelector(".join-now")).toBeNull();
  });

  it("shows the call-out when no node is active, and it opens the node shop", async () => {
    const view = await renderView(<CloudNodes />, {
      answers: [[CLOUD_NODES_KEY, { item: [node("1", { expiredAt: "2000-01-01T00:00:00.000Z" })] }]],
    });
    expect(view.text()).toContain("Earn up to 25% USDT commission");
    await click(view.container.querySelector(".join-now__button"));
    expect(shim.callsOf("plugin:opener|open_url").map((call) => call.args)).toEqual([
      { url: OFFLINE_CONFIG.WEBSITE_BUY_NODE_URL },
    ]);
  });

  it("shows a spinner while the first answer is awaited", async () => {
    // The request waits for its signature, which does not come while the test looks.
    shim = await preparePage({ commands: { generate_signature: () => new Promise(() => {}) } });
    const view = await renderView(<CloudNodes />);
    expect(view.container.querySelector('.cloud-nodes__centre [role="progressbar"]')).not.toBeNull();
  });
});

describe("the reward-history dialog", () => {
  // The dialog reads the chart's code when it first opens; read once here, it is there within the first render.
  beforeAll(() => import("../../pages/nodes/StackedBarChart.tsx"));

  const rows = (container: HTMLElement) =>
    [...container.querySelectorAll("tbody tr")].map((row) =>
      [...row.querySelectorAll("td")].slice(1).map((cell) => cell.textContent),
    );

  it("shows the total and the rows, filters by type and closes on Escape", async () => {
    const onClose = vi.fn();
    const view = await renderView(<RewardHistoryModal isOpen onClose={onClose} />, {
      answers: [[REWARD_HISTORY_KEY, history]],
    });
    expect(view.container.querySelector('[data-testid="history-total"]')!.textContent).toBe("3.50 KELU");
    expect(rows(view.container)).toEqual([
      ["Detection v1", "DETECT", "12 seconds", "+1.00000"],
      ["Speech v1", "SPEECH", "20 seconds", "+0.00002"],
      ["Detection v1", "DETECT", "8 seconds", "+0.50000"],
    ]);
    expect(view.container.querySelector("tbody td")!.textContent).toMatch(/^\d\d:\d\d:\d\d \S+$/);
    const legend = () =>
      [...view.container.querySelectorAll(".stacked-chart__legend li")].map((item) => item.textContent);
    expect(legend()).toEqual(["Detection", "Speech"]);

    const choose = async (label: string) => {
      await click(view.container.querySelector(".menu-filter__button"));
      const options = [...view.container.querySelectorAll('[role="option"]')];
      expect(options.map((option) => option.textContent)).toEqual(["All", "Detection", "Speech"]);
      await click(options.find((option) => option.textContent === label));
    };
    await choose("Speech");
    expect(rows(view.container)).toEqual([["Speech v1", "SPEECH", "20 seconds", "+0.00002"]]);
    expect(legend()).toEqual(["Speech"]);
    expect(view.container.querySelector(".menu-filter__button")!.textContent).toBe("Speech");
    await choose("All");
    expect(rows(view.container)).toHaveLength(3);

    await act(async () => document.dispatchEvent(new KeyboardEvent("keydown", { key: "Escape" })));
    expect(onClose).toHaveBeenCalledOnce();
  });

  it("keeps the chosen filter while closed, and shows the empty text without rows", async () => {
    const view = await renderView(<ToggledModal />, { answers: [[REWARD_HISTORY_KEY, history]] });
    await click(view.container.querySelector(".menu-filter__button"));
    await click([...view.container.querySelectorAll('[role="option"]')].at(-1));
    await click(view.container.querySelector(".reward-history__backdrop"));
    expect(view.container.querySelector('[role="dialog"]')).toBeNull();
    await click(view.container.querySelector("#open-history"));
    expect(view.container.querySelector(".menu-filter__button")!.textContent).toBe("Speech");

    view.client.setQueryData(REWARD_HISTORY_KEY, { types: [], histories: [], chart: [] });
    await vi.waitFor(() => expect(view.container.querySelectorAll(".reward-history__empty")).toHaveLength(2));
    expect(view.container.querySelector('[data-testid="history-total"]')!.textContent).toBe("0.00 KELU");
  });
});

function ToggledModal() {
  const [isOpen, setIsOpen] = useState(true);
  return (
    <>
      <button id="open-history" type="button" onClick={() => setIsOpen(true)} />
      <RewardHistoryModal isOpen={isOpen} onClose={() => setIsOpen(false)} />
    </>
  );
}

describe("the computer-information panel", () => {
  const lines = (container: HTMLElement) =>
    [...container.querySelectorAll(".computer-item")].map((line) => line.textContent);

  it("before any answer shows only the empty figures", async () => {
    vi.spyOn(console, "error").mockImplementation(() => {});
    const view = await renderView(<ComputerInfo />);
    expect(view.text()).toContain("Computer Information");
    expect(lines(view.container)).toEqual(["Operating System:", "RAM:0.0/0.0 GB 00%", "Free Disk Space:0.0 GB"]);
  });

  it("shows the system, one line per processor model and per kept adapter", async () => {
    const overview: SystemOverview = {
      total_ram: 16_384,
      used_ram: 8192,
      os_name: "linux",
      system_name: "Linux",
      cpu_info: [10, 20, 30, 40, 50, 60, 70, 80].map((usage) => ({ name: "Core i7", frequency: 3000, usage })),
      network_type: "eth0",
      free_disk_space: 51_200,
    };
    const gpus: GpuInfo[] = [{ name: "NVIDIA RTX", total_memory: 8192, used_memory: 512, usage: 5, is_nvidia: true }];
    const view = await renderView(<ComputerInfo />, {
      answers: [
        [SYSTEM_OVERVIEW_KEY, overview],
        [GPUS_INFO_KEY, gpus],
      ],
    });
    expect(lines(view.container)).toEqual([
      "Operating System:Linux",
      "CPU:Core i7 1.35 GHz (45%)",
      "GPU:NVIDIA RTX 0.5/8 GB (05%)",
      "RAM:8.0/16.0 GB 50%",
      "Free Disk Space:50.0 GB",
    ]);
  });
});
