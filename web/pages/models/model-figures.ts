// The figures of a model as its card and detail panel write them.
import type { EstimateRange, ModelRecord } from "../../work/models/model-record.ts";
import type { RequirementCheck } from "../../work/models/requirement-check.ts";
import { roundFloat } from "../shared/number-format.ts";

type Translate = (key: string) => string;

const MIB_PER_GIB = 1024;

/** MiB as GiB through `roundFloat`, trailing zeros dropped: 8192 → 8, 1500 → 1.46 (2 decimals). */
export function gibText(mib: number | undefined, decimals: number): string {
  return String(roundFloat((mib ?? 0) / MIB_PER_GIB, decimals));
}

function bound(value: unknown): number {
  return typeof value === "number" && Number.isFinite(value) ? value : 0;
}

/** The seconds per job: "5s - 30s"; an absent bound reads 0. */
export function secondsText(range: EstimateRange | undefined): string {
  return `${bound(range?.from)}s - ${bound(range?.to)}s`;
}

/** The reward per job: "0.5 - 2 KELU"; an absent bound reads 0. */
export function rewardText(range: EstimateRange | undefined): string {
  return `${bound(range?.from)} - ${bound(range?.to)} KELU`;
}

/** The needs that the machine lacks, in order, each with its unit. */
function unmetNeeds(check: RequirementCheck): string[] {
  const needs: string[] = [];
  if (check.missingVram > 0) needs.push(`${gibText(check.requiredVram, 2)} GB GPU VRAM`);
  if (check.missingRam > 0) needs.push(`${gibText(check.requiredRam, 2)} GB RAM`);
  if (check.missingDiskSpace > 0) needs.push(`${gibText(check.requiredDiskSpace, 2)} GB Disk Space`);
  return needs;
}

/** The message of the requirements notice. */
export function requirementNoticeText(t: Translate, check: RequirementCheck): string {
  return [
    t("model.label.could_not_install_this_model"),
    t("model.label.minimum_system_requirements"),
    `${unmetNeeds(check).join(", ")}.`,
    t("model.label.please_upgrade_your_system"),
  ].join(" ");
}

/** The warning a card shows before its control, if any. */
export function cardWarning(
  model: Pick<ModelRecord, "isOutOfDate">,
  check: Pick<RequirementCheck, "isSatisfied">,
  isFilterInstalled: boolean,
): "requirements" | "out_of_date" | null {
  if (!check.isSatisfied && !isFilterInstalled) return "requirements";
  if (model.isOutOfDate) return "out_of_date";
  return null;
}

/** Whether the detail panel holds the machine against the model: not installed, or out of date. */
export function showsShortfall(model: Pick<ModelRecord, "localImage" | "isOutOfDate">): boolean {
  return model.localImage === undefined || model.isOutOfDate;
}
