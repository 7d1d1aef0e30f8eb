// The model store: the page's one list of models, persisted in local storage under
// "model-store" (version 1.7) after every change. The written copy carries no pull progress.
// Read once when the store is created; a stored value of another numeric version, one that is
// not JSON, or one whose list is not a list of records is ignored and left as it is.
import { create, type StoreApi, type UseBoundStore } from "zustand";
import { createJSONStorage, persist, type StateStorage } from "zustand/middleware";
import {
  filterModels,
  installedModels,
  installedModelTypes,
  storedCopy,
  withDownloading,
  withDownloadProgress,
  withEnabledToggled,
  withoutDownloadInfo,
  type FilteredModels,
} from "./model-list.ts";
import type { ModelRecord, PullProgressPayload } from "./model-record.ts";

export const MODEL_STORE_KEY = "model-store";
export const MODEL_STORE_VERSION = 1.7;

export interface ModelStoreState {
  /** Models that left the catalogue first, then the catalogue's order. */
  allModels: ModelRecord[];
}

export interface ModelStoreActions {
  setAllModels(models: ModelRecord[]): void;
  getInstalledModels(): ModelRecord[];
  getFilteredModels(): FilteredModels;
  /** Flips `isEnabled` of every record with that id. */
  toggleModelEnabled(id: string): void;
  /** Merges a pull progress record into every record whose `dockerName` is its `imageName`. */
  updateDownloadInfo(payload: PullProgressPayload): void;
  setIsDownloading(reference: string, flag: boolean): void;
  /** Drops the pull progress of every record with that `dockerName`. */
  clearDownloadInfo(reference: string): void;
  getInstalledModelTypes(enabledOnly?: boolean): string[];
}

export type ModelStore = ModelStoreState & ModelStoreActions;

export type ModelStoreHook = UseBoundStore<StoreApi<ModelStore>>;

export function createModelStore(storage: () => StateStorage): ModelStoreHook {
  return create<ModelStore>()(
    persist(
      (set, get) => ({
        allModels: [],
        setAllModels: (allModels) => set({ allModels }),
        getInstalledModels: () => installedModels(get().allModels),
        getFilteredModels: () => filterModels(get().allModels),
        toggleModelEnabled: (id) => set(({ allModels }) => ({ allModels: withEnabledToggled(allModels, id) })),
        updateDownloadInfo: (payload) =>
          set(({ allModels }) => ({ allModels: withDownloadProgress(allModels, payload) })),
        setIsDownloading: (reference, flag) =>
          set(({ allModels }) => ({ allModels: withDownloading(allModels, reference, flag) })),
        clearDownloadInfo: (reference) =>
          set(({ allModels }) => ({ allModels: withoutDownloadInfo(allModels, reference) })),
        getInstalledModelTypes: (enabledOnly = false) => installedModelTypes(get().allModels, enabledOnly),
      }),
      {
        name: MODEL_STORE_KEY,
        version: MODEL_STORE_VERSION,
        storage: createJSONStorage(storage),
        partialize: ({ allModels }) => ({ allModels: storedCopy(allModels) }),
        merge: (stored, current) => (isStoredList(stored) ? { ...current, allModels: stored.allModels } : current),
      },
    ),
  );
}

function isStoredList(value: unknown): value is ModelStoreState {
  if (typeof value !== "object" || value === null) return false;
  const models: unknown = (value as Partial<Record<keyof ModelStoreState, unknown>>).allModels;
  return (
    Array.isArray(models) &&
    models.every((model) => typeof model === "object" && model !== null && !Array.isArray(model))
  );
}

export const useModelStore = createModelStore(() => localStorage);
