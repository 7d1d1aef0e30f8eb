// The rules of the model list, as pure functions over lists of records. Every change returns a
// new list in which only the changed records are new objects.
import type { DownloadInfoEntry, ModelRecord, PullProgressPayload } from "./model-record.ts";

export interface FilteredModels {
  notInstalledModels: ModelRecord[];
  installedModels: ModelRecord[];
  outOfDateModels: ModelRecord[];
  discontinuedModels: ModelRecord[];
}

export function installedModels(models: readonly ModelRecord[]): ModelRecord[] {
  return models.filter((model) => model.localImage !== undefined);
}

/** Every record in exactly one list, by the first rule that holds: discontinued, out of date, installed. */
export function filterModels(models: readonly ModelRecord[]): FilteredModels {
  const filtered: FilteredModels = {
    notInstalledModels: [],
    installedModels: [],
    outOfDateModels: [],
    discontinuedModels: [],
  };
  for (const model of models) {
    if (model.isDiscontinued) filtered.discontinuedModels.push(model);
    else if (model.isOutOfDate) filtered.outOfDateModels.push(model);
    else if (model.localImage !== undefined) filtered.installedModels.push(model);
    else filtered.notInstalledModels.push(model);
  }
  return filtered;
}

/** The types of the installed, current models (only the enabled ones when asked), duplicates kept. */
export function installedModelTypes(models: readonly ModelRecord[], enabledOnly = false): string[] {
  return models
    .filter((model) => model.localImage !== undefined)
    .filter((model) => !enabledOnly || model.isEnabled)
    .filter((model) => !model.isDiscontinued)
    .filter((model) => !model.isOutOfDate)
    .map((model) => model.type);
}

export function withEnabledToggled(models: readonly ModelRecord[], id: string): ModelRecord[] {
  return models.map((model) => (model.id === id ? { ...model, isEnabled: !model.isEnabled } : model));
}

export function withDownloading(models: readonly ModelRecord[], reference: string, flag: boolean): ModelRecord[] {
  return models.map((model) => (model.dockerName === reference ? { ...model, isDownloading: flag } : model));
}

export function withoutDownloadInfo(models: readonly ModelRecord[], reference: string): ModelRecord[] {
  return models.map((model) => (model.dockerName === reference ? { ...model, downloadInfo: [] } : model));
}

/** Merges one progress record into every record pulled under its `imageName`. */
export function withDownloadProgress(models: readonly ModelRecord[], payload: PullProgressPayload): ModelRecord[] {
  return models.map((model) =>
    model.dockerName === payload.imageName
      ? { ...model, downloadInfo: mergeDownloadInfo(model.downloadInfo ?? [], payload) }
      : model,
  );
}

/**
 * A new entry for a new `id` is the payload itself. A known entry keeps its place, takes the
 * payload's non-zero byte counts as its sizes, then every field the payload carries.
 */
export function mergeDownloadInfo(
  entries: readonly DownloadInfoEntry[],
  payload: PullProgressPayload,
): DownloadInfoEntry[] {
  const index = entries.findIndex((entry) => entry.id === payload.id);
  if (index === -1) return [...entries, payload];
  const entry: DownloadInfoEntry = { ...entries[index]! };
  const detail = payload.progressDetail;
  if (detail?.current) entry.downloadedSize = detail.current;
  if (detail?.total) entry.totalSize = detail.total;
  const merged = { ...entry, ...definedFields(payload) };
  return entries.map((old, at) => (at === index ? merged : old));
}

/** The list as it is written to storage: no pull in progress survives a restart. */
export function storedCopy(models: readonly ModelRecord[]): ModelRecord[] {
  return models.map(({ downloadInfo: _progress, ...model }) => ({ ...model, isDownloading: false }));
}

function definedFields<T extends object>(record: T): Partial<T> {
  return Object.fromEntries(Object.entries(record).filter(([, value]) => value !== undefined)) as Partial<T>;
}
