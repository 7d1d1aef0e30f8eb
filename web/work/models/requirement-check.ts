// Whether this machine meets a model's needs: GPU memory of the first adapter that reports any,
// installed memory and free disk space at Docker's data location, all in MiB as they are.
import type { GpuInfo, SystemOverview } from "../../core/bridge/native-types.ts";
import type { ModelRecord } from "./model-record.ts";

export interface RequirementCheck {
  requiredVram: number;
  requiredRam: number;
  requiredDiskSpace: number;
  missingVram: number;
  missingRam: number;
  missingDiskSpace: number;
  isSatisfied: boolean;
  /** Absent when the check could not run. */
  systemOverview?: SystemOverview;
  /** Absent when the check could not run. */
  gpusInfo?: GpuInfo[];
}

/** The answer while the check cannot run. */
export const NOT_CHECKED: RequirementCheck = Object.freeze({
  requiredVram: 0,
  requiredRam: 0,
  requiredDiskSpace: 0,
  missingVram: 0,
  missingRam: 0,
  missingDiskSpace: 0,
  isSatisfied: true,
});

/** Satisfied, with every figure 0, until the model and both machine facts are known. */
export function checkRequirements(
  model: Pick<ModelRecord, "config"> | null | undefined,
  systemOverview: SystemOverview | undefined,
  gpusInfo: GpuInfo[] | undefined,
): RequirementCheck {
  if (!model || systemOverview === undefined || gpusInfo === undefined) return NOT_CHECKED;
  const requiredVram = model.config?.gpu?.vram?.total ?? 0;
  const requiredRam = model.config?.ram?.total ?? 0;
  const requiredDiskSpace = model.config?.disk?.total ?? 0;
  const vram = gpusInfo.find((gpu) => gpu.total_memory !== 0)?.total_memory ?? 0;
  const missingVram = Math.max(requiredVram - vram, 0);
  const missingRam = Math.max(requiredRam - (systemOverview.total_ram ?? 0), 0);
  const missingDiskSpace = Math.max(requiredDiskSpace - (systemOverview.free_disk_space ?? 0), 0);
  return {
    requiredVram,
    requiredRam,
    requiredDiskSpace,
    missingVram,
    missingRam,
    missingDiskSpace,
    isSatisfied: missingVram === 0 && missingRam === 0 && missingDiskSpace === 0,
    systemOverview,
    gpusInfo,
  };
}
