// A refresh of the model list: the catalogue, then the local images, then the reconciliation of
// both with the store's list as it stands once both have arrived, so that a switch flipped or a
// pull started meanwhile is kept. A refresh superseded by a later one writes nothing, so an
// older answer never replaces a newer one. A failed image listing fails the refresh (it is
// retried), so a machine whose engine is down keeps its models.
import type { ImageSummary } from "../../core/bridge/native-types.ts";
import type { CatalogueItem, ModelRecord } from "./model-record.ts";
import type { ModelStore } from "./model-store.ts";
import { reconcileModels } from "./reconcile-models.ts";

export interface ModelListSources {
  fetchCatalogue(): Promise<CatalogueItem[]>;
  /** Rejects when the images cannot be listed. */
  listImages(): Promise<ImageSummary[]>;
  store: { getState(): ModelStore };
}

export type ModelListRefresh = () => Promise<ModelRecord[]>;

export function createModelListRefresh({ fetchCatalogue, listImages, store }: ModelListSources): ModelListRefresh {
  let started = 0;
  return async () => {
    const run = ++started;
    console.log("modelsFromLocal", store.getState().allModels);
    const catalogue = await fetchCatalogue();
    const images = await listImages();
    console.log("modelsFromServer", catalogue);
    console.log("imagesFromLocal", images);
    const state = store.getState();
    if (run !== started) return state.allModels;
    const models = reconcileModels(state.allModels, catalogue, images);
    console.log("finalModels", models);
    state.setAllModels(models);
    return models;
  };
}
