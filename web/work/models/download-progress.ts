// The values a view derives from a model's pull progress; computed where they are shown.
import { parseImageReference } from "./image-reference.ts";
import type { ModelRecord } from "./model-record.ts";

export interface DownloadProgress {
  /** Bytes. */
  downloaded: number;
  /** Bytes. */
  total: number;
  /** 0 to 100, and 0 while the total is unknown; may fall back while layers extract. */
  percent: number;
}

const LAYER_ID_LENGTH = 12;
const INSTALLING_STATUSES = new Set(["Download complete", "Already exists", "Pull complete", "Extracting"]);

/** The sums over every entry, the tag's included; all 0 unless a pull of the model is running. */
export function downloadProgress(model: Pick<ModelRecord, "isDownloading" | "downloadInfo">): DownloadProgress {
  const entries = model.downloadInfo ?? [];
  if (!model.isDownloading || entries.length === 0) return { downloaded: 0, total: 0, percent: 0 };
  const downloaded = entries.reduce((sum, entry) => sum + (entry.downloadedSize ?? 0), 0);
  const total = entries.reduce((sum, entry) => sum + (entry.totalSize ?? 0), 0);
  if (total === 0) return { downloaded: 0, total: 0, percent: 0 };
  return { downloaded, total, percent: (downloaded / total) * 100 };
}

/** Whether every layer of the pull is downloaded, present or being extracted (at least one layer). */
export function isInstallingPhase(model: Pick<ModelRecord, "dockerName" | "downloadInfo">): boolean {
  const { tag } = parseImageReference(model.dockerName);
  const layers = (model.downloadInfo ?? []).filter((entry) => entry.id?.length === LAYER_ID_LENGTH && entry.id !== tag);
  return (
    layers.length > 0 && layers.every((entry) => entry.status !== undefined && INSTALLING_STATUSES.has(entry.status))
  );
}
