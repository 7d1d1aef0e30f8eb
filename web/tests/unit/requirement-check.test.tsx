import { QueryClient, QueryClientProvider } from "@tanstack/react-query";
import { act } from "react";
import { createRoot } from "react-dom/client";
import { afterEach, describe, expect, it, vi } from "vitest";
import type { GpuInfo, SystemOverview } from "../../core/bridge/native-types.ts";
import { checkRequirements, type RequirementCheck } from "../../work/models/requirement-check.ts";
import { useModelRequirementsCheck } from "../../work/models/useModelRequirementsCheck.ts";
import { SharedPolls } from "../../work/system/shared-poll.ts";
import { shownGpus } from "../../work/system/system-queries.ts";
import { preparePage } from "../support/page-fixture.ts";
import { modelRecord } from "../support/models.ts";

(globalThis as { IS_REACT_ACT_ENVIRONMENT?: boolean }).IS_REACT_ACT_ENVIRONMENT = true;

const overview = (total_ram: number, free_disk_space: number, used_ram = 0): SystemOverview => ({
  total_ram,
  used_ram,
  os_name: "linux",
  system_name: "Linux",
  cpu_info: [],
  network_type: "eth0",
  free_disk_space,
});
const gpu = (name: string, total_memory: number): GpuInfo => ({
  name,
  total_memory,
  used_memory: 0,
  usage: 0,
  is_nvidia: false,
});
const needs = (vram: number, ram: number, disk: number) =>
  modelRecord("m", "repo:v1", {
    config: { cpu: { model: "any" }, ram: { total: ram }, disk: { total: disk }, gpu: { vram: { total: vram } } },
  });

describe("checkRequirements", () => {
  it.each<[string, Parameters<typeof checkRequirements>, Partial<RequirementCheck>]>([
    [
      "the first GPU with memory counts, not the largest",
      [needs(8192, 0, 0), overview(16_384, 100_000), [gpu("Small", 4096), gpu("Large", 16_384)]],
      { requiredVram: 8192, missingVram: 4096, isSatisfied: false },
    ],
    [
      "a GPU without memory is passed over",
      [needs(8192, 0, 0), overview(16_384, 100_000), [gpu("None", 0), gpu("Large", 16_384)]],
      { missingVram: 0, isSatisfied: true },
    ],
    [
      "no GPU: all of the GPU memory is missing",
      [needs(2048, 0, 0), overview(16_384, 100_000), []],
      { missingVram: 2048, isSatisfied: false },
    ],
    [
      "installed memory counts, whatever is in use",
      [needs(0, 16_384, 0), overview(16_000, 100_000, 15_999), []],
      { requiredRam: 16_384, missingRam: 384, isSatisfied: false },
    ],
    [
      "free disk space, compared without rounding",
      [needs(0, 0, 1000.5), overview(16_384, 1000.25), []],
      { requiredDiskSpace: 1000.5, missingDiskSpace: 0.25, isSatisfied: false },
    ],
    [
      "everything met exactly",
      [needs(8192, 16_384, 1000), overview(16_384, 1000), [gpu("G", 8192)]],
      { missingVram: 0, missingRam: 0, missingDiskSpace: 0, isSatisfied: true },
    ],
  ])("%s", (_name, inputs, expected) => {
    expect(checkRequirements(...inputs)).toMatchObject(expected);
  });

  it.each<[string, Parameters<typeof checkRequirements>]>([
    ["no model", [null, overview(16_384, 100_000), []]],
    ["no overview yet", [needs(1, 1, 1), undefined, [gpu("G", 8192)]]],
    ["no GPU list yet", [needs(1, 1, 1), overview(16_384, 100_000), undefined]],
  ])("%s: satisfied, all six figures 0", (_name, inputs) => {
    const check = checkRequirements(...inputs);
    expect(check.isSatisfied).toBe(true);
    expect(Object.values(check).filter((value) => typeof value === "number")).toEqual(Array(6).fill(0));
  });

  it("carries the figures it used", () => {
    const facts = overview(16_384, 1000);
    const gpus = [gpu("G", 8192)];
    expect(checkRequirements(needs(0, 0, 0), facts, gpus)).toMatchObject({ systemOverview: facts, gpusInfo: gpus });
    expect(checkRequirements(null, facts, gpus)).not.toHaveProperty("systemOverview");
  });
});

describe("shownGpus", () => {
  it.each<[string, GpuInfo[], string[]]>([
    [
      "an integrated UHD adapter beside an NVIDIA one",
      [gpu("Intel(R) UHD Graphics 770", 128), gpu("NVIDIA RTX 4090", 24_564)],
      ["NVIDIA RTX 4090"],
    ],
    [
      "two adapters of one name",
      [gpu("NVIDIA T4", 15_360), gpu("NVIDIA T4", 15_360), gpu("AMD X", 8192)],
      ["NVIDIA T4", "AMD X"],
    ],
    ["an adapter without memory", [gpu("Basic Render Driver", 0), gpu("AMD X", 8192)], ["AMD X"]],
    ["the name test is case-sensitive", [gpu("uhd lookalike", 512)], ["uhd lookalike"]],
  ])("%s", (_name, gpus, names) => {
    expect(shownGpus(gpus).map((kept) => kept.name)).toEqual(names);
  });
});

describe("SharedPolls", () => {
  function fakeClock() {
    const running = new Map<number, number>();
    let next = 0;
    return {
      running,
      setInterval: (_tick: () => void, ms: number) => {
        running.set(++next, ms);
        return next;
      },
      clearInterval: (handle: unknown) => running.delete(handle as number),
    };
  }

  function fakeVisibility() {
    const listeners: (() => void)[] = [];
    const visibility = {
      visible: true,
      isVisible: () => visibility.visible,
      subscribe: (listener: () => void) => void listeners.push(listener),
      turn: (visible: boolean) => {
        visibility.visible = visible;
        for (const listener of listeners) listener();
      },
    };
    return visibility;
  }

  it("runs one timer per key at the shortest interval of its members, and none without members", () => {
    const clock = fakeClock();
    const polls = new SharedPolls(clock, fakeVisibility());
    const leaveSlow = polls.join("k", 2000, () => {});
    const leaveFast = polls.join("k", 1000, () => {});
    const leaveOther = polls.join("other", 1000, () => {});
    expect([...clock.running.values()].sort()).toEqual([1000, 1000]);
    leaveFast();
    expect([...clock.running.values()].sort()).toEqual([1000, 2000]);
    leaveSlow();
    leaveOther();
    expect(clock.running.size).toBe(0);
  });

  it("runs no timer while the page is hidden, and takes its members' intervals up again when it shows", () => {
    const clock = fakeClock();
    const visibility = fakeVisibility();
    const polls = new SharedPolls(clock, visibility);
    polls.join("k", 2000, () => {});
    visibility.turn(false);
    expect(clock.running.size).toBe(0);
    const leaveFast = polls.join("k", 1000, () => {});
    const leaveOther = polls.join("other", 2000, () => {});
    expect(clock.running.size).toBe(0);
    visibility.turn(true);
    expect([...clock.running.values()].sort()).toEqual([1000, 2000]);
    leaveOther();
    visibility.turn(false);
    leaveFast();
    visibility.turn(true);
    expect([...clock.running.values()]).toEqual([2000]);
  });
});

describe("the requirement check of many cards", () => {
  afterEach(() => {
    vi.useRealTimers();
    vi.restoreAllMocks();
  });

  it("ten cards mounted one after another make one GPU listing and one overview a second, none once gone", async () => {
    vi.useFakeTimers();
    const shim = await preparePage({
      commands: {
        get_all_gpu_info: () => [gpu("G", 4096)],
        get_system_overview: () => overview(16_384, 100_000),
      },
    });
    const client = new QueryClient();
    const checks: RequirementCheck[] = [];
    function Card({ index }: { index: number }) {
      checks[index] = useModelRequirementsCheck(needs(8192, 0, 0));
      return null;
    }
    const root = createRoot(document.createElement("div"));
    const mount = (count: number) =>
      act(() =>
        root.render(
          <QueryClientProvider client={client}>
            {Array.from({ length: count }, (_, index) => (
              <Card key={index} index={index} />
            ))}
          </QueryClientProvider>,
        ),
      );
    // A card every 90 ms, so that timers of their own would tick at ten different moments.
    for (let count = 1; count <= 10; count++) {
      mount(count);
      await act(() => vi.advanceTimersByTimeAsync(90));
    }
    expect(shim.callsOf("get_all_gpu_info")).toHaveLength(1);
    expect(checks.map((check) => check.missingVram)).toEqual(Array(10).fill(4096));

    await act(() => vi.advanceTimersByTimeAsync(5000));
    expect(shim.callsOf("get_all_gpu_info")).toHaveLength(6);
    expect(shim.callsOf("get_system_overview")).toHaveLength(6);

    act(() => root.unmount());
    await vi.advanceTimersByTimeAsync(5000);
    expect(shim.callsOf("get_all_gpu_info")).toHaveLength(6);
    client.clear();
  });
});
