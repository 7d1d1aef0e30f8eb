// The requirement check of one model against the polled machine facts, recomputed when the
// model, the overview or the GPU list changes.
import { useMemo } from "react";
import { useGpusInfo, useSystemOverview } from "../system/system-queries.ts";
import type { ModelRecord } from "./model-record.ts";
import { checkRequirements, type RequirementCheck } from "./requirement-check.ts";

export function useModelRequirementsCheck(model: ModelRecord | null | undefined): RequirementCheck {
  const { data: systemOverview } = useSystemOverview();
  const { data: gpusInfo } = useGpusInfo();
  return useMemo(() => checkRequirements(model, systemOverview, gpusInfo), [model, systemOverview, gpusInfo]);
}
