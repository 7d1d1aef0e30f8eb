import { afterEach, describe, expect, it, vi } from "vitest";
import type { DownloadInfoEntry, ModelRecord, PullProgressPayload } from "../../work/models/model-record.ts";
import { MODEL_STORE_KEY, createModelStore } from "../../work/models/model-store.ts";
import { image, memoryStorage, modelRecord } from "../support/models.ts";

afterEach(() => vi.restoreAllMocks());

function storeWith(models: ModelRecord[], storage = memoryStorage()) {
  const store = createModelStore(() => storage);
  store.getState().setAllModels(models);
  return { store, storage };
}

const installed = image("a", "reg/a:v1");

describe("the model store's lists", () => {
  const models = [
    modelRecord("current", "reg/a:v1", { localImage: installed, type: "DETECT" }),
    modelRecord("old", "reg/b:v2", { localImage: image("b", "reg/b:v1"), isOutOfDate: true, type: "OLD" }),
    modelRecord("gone", "reg/c:v1", {
      localImage: image("c", "reg/c:v0"),
      isDiscontinued: true,
      isOutOfDate: true,
      type: "GONE",
    }),
    modelRecord("absent", "reg/d:v1", { type: "ABSENT" }),
    modelRecord("off", "reg/e:v1", { localImage: image("e", "reg/e:v1"), isEnabled: false, type: "DETECT" }),
    modelRecord("twin", "reg/f:v1", { localImage: image("f", "reg/f:v1"), type: "DETECT" }),
  ];
  const { store } = storeWith(models);
  const ids = (list: ModelRecord[]) => list.map((model) => model.id);

  it("sorts every record into exactly one list, by the first rule that holds", () => {
    const filtered = store.getState().getFilteredModels();
    expect({
      notInstalled: ids(filtered.notInstalledModels),
      installed: ids(filtered.installedModels),
      outOfDate: ids(filtered.outOfDateModels),
      discontinued: ids(filtered.discontinuedModels),
    }).toEqual({
      notInstalled: ["absent"],
      installed: ["current", "off", "twin"],
      outOfDate: ["old"],
      discontinued: ["gone"],
    });
  });

  it.each<[string, () => unknown, unknown]>([
    [
      "installed models count out-of-date and discontinued ones",
      () => ids(store.getState().getInstalledModels()),
      ["current", "old", "gone", "off", "twin"],
    ],
    [
      "installed types: current ones only, duplicates kept",
      () => store.getState().getInstalledModelTypes(),
      ["DETECT", "DETECT", "DETECT"],
    ],
    ["installed types, enabled only", () => store.getState().getInstalledModelTypes(true), ["DETECT", "DETECT"]],
  ])("%s", (_name, read, expected) => {
    expect(read()).toEqual(expected);
  });

  it("toggles every record of an id, twice back to the old value; an unknown id changes nothing", () => {
    const { store } = storeWith([modelRecord("m", "r:1"), modelRecord("m", "r:1"), modelRecord("n", "s:1")]);
    const before = store.getState().allModels;
    store.getState().toggleModelEnabled("unknown");
    expect(store.getState().allModels).toEqual(before);
    store.getState().toggleModelEnabled("m");
    expect(store.getState().allModels.map((model) => model.isEnabled)).toEqual([false, false, true]);
    store.getState().toggleModelEnabled("m");
    expect(store.getState().allModels).toEqual(before);
  });

  it("sets the download flag of every record with that reference only", () => {
    const { store } = storeWith([modelRecord("m", "r:1"), modelRecord("n", "r:2")]);
    store.getState().setIsDownloading("r:1", true);
    expect(store.getState().allModels.map((model) => model.isDownloading)).toEqual([true, false]);
  });
});

describe("updateDownloadInfo", () => {
  const pull = (fields: Omit<PullProgressPayload, "imageName">): PullProgressPayload => ({
    imageName: "r:1",
    ...fields,
  });

  it.each<[string, PullProgressPayload[], DownloadInfoEntry[]]>([
    [
      "a first record is kept as it came, without sizes",
      [pull({ id: "aaaaaaaaaaaa", status: "Downloading", progressDetail: { current: 100, total: 1000 } })],
      [{ imageName: "r:1", id: "aaaaaaaaaaaa", status: "Downloading", progressDetail: { current: 100, total: 1000 } }],
    ],
    [
      "a later record sets the sizes it carries and replaces the fields it carries",
      [
        pull({ id: "aaaaaaaaaaaa", status: "Waiting" }),
        pull({ id: "aaaaaaaaaaaa", status: "Downloading", progress: "[=>  ]", progressDetail: { current: 200 } }),
      ],
      [
        {
          imageName: "r:1",
          id: "aaaaaaaaaaaa",
          status: "Downloading",
          progress: "[=>  ]",
          progressDetail: { current: 200 },
          downloadedSize: 200,
        },
      ],
    ],
    [
      "a zero count leaves the last non-zero one; absent fields keep their values",
      [
        pull({ id: "aaaaaaaaaaaa", status: "Waiting" }),
        pull({
          id: "aaaaaaaaaaaa",
          status: "Downloading",
          progress: "p",
          progressDetail: { current: 500, total: 900 },
        }),
        pull({ id: "aaaaaaaaaaaa", status: "Download complete", progressDetail: { current: 0, total: 0 } }),
      ],
      [
        {
          imageName: "r:1",
          id: "aaaaaaaaaaaa",
          status: "Download complete",
          progress: "p",
          progressDetail: { current: 0, total: 0 },
          downloadedSize: 500,
          totalSize: 900,
        },
      ],
    ],
    [
      "entries keep the order in which their ids first reported",
      [
        pull({ id: "v1", status: "Pulling from reg/r" }),
        pull({ id: "aaaaaaaaaaaa", status: "Waiting" }),
        pull({ id: "bbbbbbbbbbbb", status: "Waiting" }),
        pull({ id: "aaaaaaaaaaaa", status: "Pull complete" }),
      ],
      [
        { imageName: "r:1", id: "v1", status: "Pulling from reg/r" },
        { imageName: "r:1", id: "aaaaaaaaaaaa", status: "Pull complete" },
        { imageName: "r:1", id: "bbbbbbbbbbbb", status: "Waiting" },
      ],
    ],
    [
      "a record of another image changes nothing",
      [{ imageName: "other:1", id: "aaaaaaaaaaaa", status: "Waiting" }],
      [],
    ],
  ])("%s", (_name, payloads, expected) => {
    const other = modelRecord("n", "r:2");
    const { store } = storeWith([modelRecord("m", "r:1"), other]);
    for (const payload of payloads) store.getState().updateDownloadInfo(payload);
    expect(store.getState().allModels[0]!.downloadInfo).toEqual(expected);
    expect(store.getState().allModels[1]).toBe(other);
  });

  it("merges into a record that has no list yet", () => {
    const { downloadInfo: _none, ...bare } = modelRecord("m", "r:1");
    const { store } = storeWith([bare]);
    store.getState().updateDownloadInfo({ imageName: "r:1", id: "v1", status: "Pulling" });
    expect(store.getState().allModels[0]!.downloadInfo).toEqual([{ imageName: "r:1", id: "v1", status: "Pulling" }]);
  });
});

describe("the stored copy", () => {
  const pulling = modelRecord("m", "r:1", {
    localImage: installed,
    isDownloading: true,
    downloadInfo: [{ imageName: "r:1", id: "v1" }],
  });

  it("is written after every change as {state, version} without pull progress, a progress record included", () => {
    const { store, storage } = storeWith([pulling]);
    const { downloadInfo: _progress, ...written } = { ...pulling, isDownloading: false };
    expect(storage.items.get(MODEL_STORE_KEY)).toBe(JSON.stringify({ state: { allModels: [written] }, version: 1.7 }));
    const writes = storage.writes.length;
    store.getState().updateDownloadInfo({ imageName: "nothing:1", id: "x" });
    expect(storage.writes).toHaveLength(writes + 1);
  });

  it("is what a new store starts with, a switched-off model included; reading writes nothing", () => {
    const { store, storage } = storeWith([pulling, modelRecord("n", "s:1")]);
    store.getState().toggleModelEnabled("n");
    const writes = storage.writes.length;
    const restarted = createModelStore(() => storage);
    expect(storage.writes).toHaveLength(writes);
    expect(
      restarted.getState().allModels.map(({ id, isEnabled, isDownloading, downloadInfo }) => ({
        id,
        isEnabled,
        isDownloading,
        downloadInfo,
      })),
    ).toEqual([
      { id: "m", isEnabled: true, isDownloading: false, downloadInfo: undefined },
      { id: "n", isEnabled: false, isDownloading: false, downloadInfo: undefined },
    ]);
    expect(restarted.getState().allModels[0]!.localImage).toEqual(installed);
  });

  const list = JSON.stringify([modelRecord("m", "r:1")]);
  it.each<[string, string, number]>([
    ["another version", `{"state":{"allModels":${list}},"version":1.6}`, 0],
    ["a text that is not JSON", "{not json", 0],
    ["a list that is not a list of records", '{"state":{"allModels":[1,"two",null]},"version":1.7}', 0],
    ["no list at all", '{"state":{"allModels":{"m":1}},"version":1.7}', 0],
    ["a version that is not a number, taken as it is", `{"state":{"allModels":${list}},"version":"1.6"}`, 1],
  ])("%s: read as a list of %d models, the stored text left until the next change", (_name, text, count) => {
    vi.spyOn(console, "error").mockImplementation(() => {});
    const storage = memoryStorage({ [MODEL_STORE_KEY]: text });
    const store = createModelStore(() => storage);
    expect(store.getState().allModels).toHaveLength(count);
    expect(storage.writes).toEqual([]);
    store.getState().setAllModels([]);
    expect(JSON.parse(storage.items.get(MODEL_STORE_KEY)!)).toEqual({ state: { allModels: [] }, version: 1.7 });
  });
});
