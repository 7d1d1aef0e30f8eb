// The figures of the computer-information panel, computed from one system overview and the kept
// GPU list. Before the first overview everything is 0 and there are no processor groups.
import type { CpuInfo, GpuInfo, SystemOverview } from "../../core/bridge/native-types.ts";
import { roundFloat, type Figure } from "../shared/number-format.ts";

export interface ProcessorGroup {
  name: string;
  averageFrequency: number;
  averageUsage: number;
  effectiveMhz: number;
  effectiveGhz: number;
}

export interface MemoryFigures {
  usedGb: number;
  totalGb: number;
  /** Per cent, from the two rounded GB values. */
  share: number;
  freeDiskGb: number;
}

const figure = (value: Figure): number => (typeof value === "number" && Number.isFinite(value) ? value : 0);

/** One group per processor name, in order of first appearance. */
export function processorGroups(cpus: readonly CpuInfo[] | null | undefined): ProcessorGroup[] {
  const byName = new Map<string, CpuInfo[]>();
  for (const cpu of cpus ?? []) byName.set(cpu.name, [...(byName.get(cpu.name) ?? []), cpu]);
  return [...byName].map(([name, members]) => {
    const average = (pick: (cpu: CpuInfo) => Figure) =>
      members.reduce((sum, cpu) => sum + figure(pick(cpu)), 0) / members.length;
    const averageFrequency = average((cpu) => cpu.frequency);
    const averageUsage = average((cpu) => cpu.usage);
    const effectiveMhz = roundFloat((averageFrequency * averageUsage) / 100);
    return { name, averageFrequency, averageUsage, effectiveMhz, effectiveGhz: roundFloat(effectiveMhz / 1000) };
  });
}

export function memoryFigures(overview: SystemOverview | undefined): MemoryFigures {
  const usedGb = roundFloat(figure(overview?.used_ram) / 1024);
  const totalGb = roundFloat(figure(overview?.total_ram) / 1024);
  return {
    usedGb,
    totalGb,
    // No memory figure yet reads 0 %, not a division by zero.
    share: totalGb === 0 ? 0 : roundFloat((usedGb / totalGb) * 100),
    freeDiskGb: roundFloat(figure(overview?.free_disk_space) / 1024),
  };
}

/** A whole per cent with at least two digits: 5 → "05", 100 → "100". */
export function paddedPercent(value: Figure): string {
  return `${figure(value).toFixed(0).padStart(2, "0")}%`;
}

/** "0.90 GHz (25%)". */
export function processorExtra(group: ProcessorGroup): string {
  return `${group.effectiveGhz.toFixed(2)} GHz (${group.averageUsage.toFixed(0)}%)`;
}

/** "0.5/8 GB (05%)": memory in the shortest form. */
export function gpuExtra(gpu: GpuInfo): string {
  const used = roundFloat(figure(gpu.used_memory) / 1024);
  const total = roundFloat(figure(gpu.total_memory) / 1024);
  return `${used}/${total} GB (${paddedPercent(gpu.usage)})`;
}

/** "8.0/16.0 GB". */
export function ramValue(memory: MemoryFigures): string {
  return `${memory.usedGb.toFixed(1)}/${memory.totalGb.toFixed(1)} GB`;
}

/** "12.5 GB". */
export function freeDiskValue(memory: MemoryFigures): string {
  return `${memory.freeDiskGb.toFixed(1)} GB`;
}
