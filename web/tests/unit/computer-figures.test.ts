import { describe, expect, it } from "vitest";
import type { CpuInfo, GpuInfo, SystemOverview } from "../../core/bridge/native-types.ts";
import {
  freeDiskValue,
  gpuExtra,
  memoryFigures,
  paddedPercent,
  processorExtra,
  processorGroups,
  ramValue,
} from "../../pages/computer/computer-figures.ts";
import { shownGpus } from "../../work/system/system-queries.ts";

const cpu = (name: string, frequency: number | null, usage: number | null): CpuInfo => ({ name, frequency, usage });
const gpu = (name: string, total_memory: number, used_memory = 0, usage = 0): GpuInfo => ({
  name,
  total_memory,
  used_memory,
  usage,
  is_nvidia: false,
});
const overview = (fields: Partial<SystemOverview>): SystemOverview => ({
  total_ram: 0,
  used_ram: 0,
  os_name: "linux",
  system_name: "Linux",
  cpu_info: [],
  network_type: "",
  free_disk_space: 0,
  ...fields,
});

describe("processor lines", () => {
  it.each<[string, CpuInfo[], string[]]>([
    ["one model at 3,600 MHz and 25 %", [cpu("Ryzen", 3600, 25)], ["Ryzen 0.90 GHz (25%)"]],
    [
      "eight processors of one model at usages 10 … 80",
      [10, 20, 30, 40, 50, 60, 70, 80].map((usage) => cpu("Core", 3000, usage)),
      ["Core 1.35 GHz (45%)"],
    ],
    [
      "two models, in order of first appearance",
      [cpu("B", 2000, 50), cpu("A", 1000, 100), cpu("B", 2000, 50)],
      ["B 1.00 GHz (50%)", "A 1.00 GHz (100%)"],
    ],
    ["null figures count as 0", [cpu("X", null, null)], ["X 0.00 GHz (0%)"]],
    ["no processors", [], []],
  ])("%s", (_, cpus, lines) => {
    expect(processorGroups(cpus).map((group) => `${group.name} ${processorExtra(group)}`)).toEqual(lines);
  });
});

describe("GPU lines", () => {
  it("keeps adapters with memory, not named UHD, the first of each name, in order", () => {
    const gpus = [
      gpu("Intel(R) UHD Graphics 630", 1024),
      gpu("NVIDIA RTX", 8192, 512, 5),
      gpu("Basic Display", 0),
      gpu("NVIDIA RTX", 8192, 4096, 90),
      gpu("uhd lower case", 2048),
    ];
    expect(shownGpus(gpus).map((entry) => [entry.name, gpuExtra(entry)])).toEqual([
      ["NVIDIA RTX", "0.5/8 GB (05%)"],
      ["uhd lower case", "0/2 GB (00%)"],
    ]);
  });

  it.each<[GpuInfo, string]>([
    [gpu("A", 8151.04, 8151.04, 100), "7.96/7.96 GB (100%)"],
    [gpu("B", 16_384, 0, 0), "0/16 GB (00%)"],
    [gpu("C", 16_384, 1024, 7.6), "1/16 GB (08%)"],
  ])("%s reads %s", (entry, text) => {
    expect(gpuExtra(entry)).toBe(text);
  });
});

describe("memory and disk", () => {
  it.each<[string, SystemOverview | undefined, string, string, string]>([
    ["before any overview", undefined, "0.0/0.0 GB", "00%", "0.0 GB"],
    [
      "half of 16 GB",
      overview({ used_ram: 8192, total_ram: 16_384, free_disk_space: 102_400 }),
      "8.0/16.0 GB",
      "50%",
      "100.0 GB",
    ],
    [
      "share from the rounded values",
      overview({ used_ram: 7.96 * 1024, total_ram: 15.9 * 1024 }),
      "8.0/15.9 GB",
      "50%",
      "0.0 GB",
    ],
    [
      "null figures",
      overview({ used_ram: null, total_ram: null, free_disk_space: null }),
      "0.0/0.0 GB",
      "00%",
      "0.0 GB",
    ],
  ])("%s", (_, answer, ram, share, disk) => {
    const memory = memoryFigures(answer);
    expect([ramValue(memory), paddedPercent(memory.share), freeDiskValue(memory)]).toEqual([ram, share, disk]);
  });

  it("computes the share from the rounded GB values", () => {
    expect(memoryFigures(overview({ used_ram: 7.96 * 1024, total_ram: 15.9 * 1024 })).share).toBe(50.06);
  });
});
