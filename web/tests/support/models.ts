// Model records, catalogue items and image summaries for tests.
import type { ImageSummary } from "../../core/bridge/native-types.ts";
import type { CatalogueItem, ModelRecord } from "../../work/models/model-record.ts";

export function catalogueItem(id: string, dockerName: string, fields: Partial<CatalogueItem> = {}): CatalogueItem {
  return {
    id,
    name: `Model ${id}`,
    dockerName,
    type: `TYPE_${id}`,
    description: "",
    topics: "",
    icon: "",
    updatedAt: "2025-01-01T00:00:00.000Z",
    totalDownload: 0,
    estimate: { secondPerJob: { from: 1, to: 2 }, keluPerJob: { from: 1, to: 2 } },
    config: { cpu: { model: "any" }, ram: { total: 512 }, disk: { total: 100 }, gpu: { vram: { total: 0 } } },
    ...fields,
  };
}

export function image(id: string, ...tags: string[]): ImageSummary {
  return {
    Id: `sha256:${id}`,
    ParentId: "",
    RepoTags: tags,
    RepoDigests: null,
    Created: 0,
    Size: 1,
    SharedSize: -1,
    Labels: null,
    Containers: -1,
  };
}

/** A record as a reconciliation leaves it; installed when `localImage` is given. */
export function modelRecord(id: string, dockerName: string, fields: Partial<ModelRecord> = {}): ModelRecord {
  return {
    ...catalogueItem(id, dockerName),
    prevDockerName: null,
    isDownloading: false,
    downloadInfo: [],
    isEnabled: true,
    isOutOfDate: false,
    isDiscontinued: false,
    ...fields,
  };
}

/** A storage that records what is written to it. */
export function memoryStorage(initial: Record<string, string> = {}) {
  const items = new Map(Object.entries(initial));
  const writes: [string, string][] = [];
  return {
    items,
    writes,
    getItem: (key: string) => items.get(key) ?? null,
    setItem: (key: string, value: string) => {
      writes.push([key, value]);
      items.set(key, value);
    },
    removeItem: (key: string) => {
      items.delete(key);
    },
  };
}
