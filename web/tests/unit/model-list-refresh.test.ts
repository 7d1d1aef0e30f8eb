import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import type { ImageSummary } from "../../core/bridge/native-types.ts";
import { deferred, settle } from "../support/deferred.ts";
import { catalogueItems } from "../../work/models/model-catalogue.ts";
import { createModelListRefresh } from "../../work/models/model-list-refresh.ts";
import type { CatalogueItem } from "../../work/models/model-record.ts";
import { createModelStore } from "../../work/models/model-store.ts";
import { modelListRetryDelay } from "../../work/models/useListModel.ts";
import { catalogueItem, image, memoryStorage, modelRecord } from "../support/models.ts";

/** A refresh whose catalogue and image answers the test hands out one by one. */
function scriptedRefresh() {
  const store = createModelStore(() => memoryStorage());
  const catalogues: ReturnType<typeof deferred<CatalogueItem[]>>[] = [];
  const listings: ReturnType<typeof deferred<ImageSummary[]>>[] = [];
  const refresh = createModelListRefresh({
    fetchCatalogue: () => {
      catalogues.push(deferred());
      return catalogues.at(-1)!.promise;
    },
    listImages: () => {
      listings.push(deferred());
      return listings.at(-1)!.promise;
    },
    store,
  });
  return { store, refresh, catalogues, listings };
}

const logSpy = () => vi.spyOn(console, "log").mockImplementation(() => {});
let logged: ReturnType<typeof logSpy>;
beforeEach(() => {
  logged = logSpy();
});
afterEach(() => vi.restoreAllMocks());

describe("a refresh of the model list", () => {
  it("asks the catalogue, then the images, writes the result and logs each stage", async () => {
    const { store, refresh, catalogues, listings } = scriptedRefresh();
    const running = refresh();
    expect(listings).toHaveLength(0);
    catalogues[0]!.resolve([catalogueItem("m", "repo:v1")]);
    await settle();
    listings[0]!.resolve([image("one", "repo:v1")]);
    const models = await running;
    expect(store.getState().allModels).toBe(models);
    expect(models[0]!.localImage?.Id).toBe("sha256:one");
    expect(logged.mock.calls.map(([label]) => label)).toEqual([
      "modelsFromLocal",
      "modelsFromServer",
      "imagesFromLocal",
      "finalModels",
    ]);
  });

  it("keeps a switch flipped and a pull started while it waited", async () => {
    const { store, refresh, catalogues, listings } = scriptedRefresh();
    store.getState().setAllModels([modelRecord("m", "repo:v1"), modelRecord("n", "other:v1")]);
    const running = refresh();
    store.getState().toggleModelEnabled("m");
    store.getState().setIsDownloading("other:v1", true);
    store.getState().updateDownloadInfo({ imageName: "other:v1", id: "v1", status: "Pulling" });
    catalogues[0]!.resolve([catalogueItem("m", "repo:v1"), catalogueItem("n", "other:v1")]);
    await settle();
    listings[0]!.resolve([]);
    const [m, n] = await running;
    expect(m!.isEnabled).toBe(false);
    expect(n).toMatchObject({ isDownloading: true, downloadInfo: [{ id: "v1", status: "Pulling" }] });
  });

  it.each([
    ["after", [1, 0]],
    ["before", [0, 1]],
  ])("superseded, it writes nothing, finishing %s the later one", async (_name, order) => {
    const { store, refresh, catalogues, listings } = scriptedRefresh();
    const older = refresh();
    const newer = refresh();
    catalogues[0]!.resolve([catalogueItem("old", "repo:v1")]);
    catalogues[1]!.resolve([catalogueItem("new", "repo:v2")]);
    await settle();
    for (const run of order) {
      listings[run]!.resolve([]);
      await settle();
    }
    await Promise.all([older, newer]);
    expect(store.getState().allModels.map((model) => model.id)).toEqual(["new"]);
  });

  it("fails when the images cannot be listed, and the list keeps its installed and discontinued models", async () => {
    const { store, refresh, catalogues, listings } = scriptedRefresh();
    const stored = [
      modelRecord("left", "gone:v1", { localImage: image("g", "gone:v1"), isDiscontinued: true }),
      modelRecord("m", "repo:v1", { localImage: image("one", "repo:v1") }),
    ];
    store.getState().setAllModels(stored);
    const running = refresh();
    catalogues[0]!.resolve([catalogueItem("m", "repo:v1")]);
    await settle();
    listings[0]!.reject("Failed to list images: Docker is not running");
    await expect(running).rejects.toBe("Failed to list images: Docker is not running");
    expect(store.getState().allModels).toBe(stored);
  });

  it("fails, writing nothing, when the catalogue fails", async () => {
    const { store, refresh, catalogues } = scriptedRefresh();
    const running = refresh();
    catalogues[0]!.reject(new Error("Network Error"));
    await expect(running).rejects.toThrow("Network Error");
    expect(store.getState().allModels).toEqual([]);
  });
});

describe("the catalogue answer", () => {
  it.each<[string, unknown]>([
    ["no data", null],
    ["no items", {}],
    ["items that are not a list", { items: { m: 1 } }],
    ["an item without a text reference", { items: [{ id: "m", dockerName: 5 }] }],
    ["an item that is not a record", { items: ["repo:v1"] }],
  ])("%s fails the refresh", (_name, data) => {
    expect(() => catalogueItems(data)).toThrow();
  });

  it("is the items in the backend's order", () => {
    const items = [catalogueItem("b", "b:1"), catalogueItem("a", "a:1")];
    expect(catalogueItems({ items })).toBe(items);
  });
});

describe("the retry wait of the model list", () => {
  it.each([
    [0, 500],
    [1, 1000],
    [2, 1500],
    [18, 9500],
    [19, 10_000],
    [40, 10_000],
  ])("after %d earlier failures: %d ms", (failures, wait) => {
    expect(modelListRetryDelay(failures)).toBe(wait);
  });
});
