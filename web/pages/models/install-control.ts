// What a model's install control shows, the first state that holds deciding: the installing
// phase, the download progress, nothing (a discontinued model on a card), else the button.
import { downloadProgress, isInstallingPhase, type DownloadProgress } from "../../work/models/download-progress.ts";
import type { ModelRecord } from "../../work/models/model-record.ts";
import type { RequirementCheck } from "../../work/models/requirement-check.ts";
import { formatSize } from "../shared/number-format.ts";
import { isComingSoon } from "./model-badge.ts";

export type InstallControlSize = "small" | "large";

export type InstallControl =
  | { kind: "installing" }
  | { kind: "downloading"; progress: DownloadProgress }
  | { kind: "none" }
  | { kind: "button"; labelKey: "model.label.install" | "model.label.update"; disabled: boolean };

export function installControl(
  model: ModelRecord,
  check: Pick<RequirementCheck, "isSatisfied">,
  size: InstallControlSize,
): InstallControl {
  if (isInstallingPhase(model)) return { kind: "installing" };
  if (model.isDownloading) return { kind: "downloading", progress: downloadProgress(model) };
  if (model.isDiscontinued && size === "small") return { kind: "none" };
  return {
    kind: "button",
    labelKey: model.isOutOfDate ? "model.label.update" : "model.label.install",
    disabled: !check.isSatisfied || isComingSoon(model.topics),
  };
}

/** The share of a ring or bar to draw: the percent held to 0 … 100 (the text keeps the figure). */
export function drawnPercent(percent: number): number {
  return Number.isFinite(percent) ? Math.min(100, Math.max(0, percent)) : 0;
}

/** The percent as the large control writes it: one decimal, always shown. */
export function percentText(percent: number): string {
  return (Math.round((Number.isFinite(percent) ? percent : 0) * 10) / 10).toFixed(1);
}

/** The byte counts of the large control, as "{{n}} of {{m}} downloaded" reads them. */
export function downloadedSizes(progress: DownloadProgress): { n: string; m: string } {
  return { n: formatSize(progress.downloaded), m: formatSize(progress.total) };
}
