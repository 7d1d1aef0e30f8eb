import { QueryClient, QueryObserver } from "@tanstack/react-query";
import { afterAll, beforeAll, beforeEach, describe, expect, it, vi } from "vitest";
import type { ImageSummary } from "../../core/bridge/native-types.ts";
import { sendDownloadFeedback } from "../../work/models/download-feedback.ts";
import { CATALOGUE_PATH } from "../../work/models/model-catalogue.ts";
import { useModelStore } from "../../work/models/model-store.ts";
import { modelListQuery, refreshModelList } from "../../work/models/useListModel.ts";
import { Localnet } from "../support/localnet.ts";
import { image } from "../support/models.ts";
import { preparePage } from "../support/page-fixture.ts";

const DEFAULT_MODEL_ID = "OBJECT_DETECTION_Yvm5HpozEH";
const DEFAULT_IMAGE = "127.0.0.1:5000/kelu-test/object-detection:v1";

let net: Localnet;
let images: ImageSummary[];
beforeAll(async () => {
  net = await Localnet.start();
});
afterAll(() => net?.stop());
beforeEach(async () => {
  vi.spyOn(console, "log").mockImplementation(() => {});
  vi.spyOn(console, "error").mockImplementation(() => {});
  images = [];
  localStorage.clear();
  useModelStore.getState().setAllModels([]);
  await preparePage({
    config: net.envConfig,
    signingKey: net.signingKey,
    commands: { docker_get_list_images: () => images },
  });
  await net.control("POST", "faults", { clear: true });
  return () => vi.restoreAllMocks();
});

/** The POST requests to a backend path after record `since` (the preflight requests left out). */
const postsTo = async (path: string, since: number) =>
  (await net.records(since, "backend")).filter((entry) => entry.method === "POST" && entry.path === path);

describe("the model list against the stand-in network", () => {
  it("reads the catalogue with a signed request and finds the default model installed", async () => {
    images = [image("other", "127.0.0.1:5000/kelu-test/other:v1"), image("one", DEFAULT_IMAGE)];
    const since = await net.mark();
    const [model] = await refreshModelList();
    const [request] = await postsTo(CATALOGUE_PATH, since);
    expect(request!.verdict).toMatchObject({ accepted: true });
    expect(model).toMatchObject({ id: DEFAULT_MODEL_ID, dockerName: DEFAULT_IMAGE, isOutOfDate: false });
    expect(model!.localImage?.Id).toBe("sha256:one");
    expect(JSON.parse(localStorage.getItem("model-store")!).state.allModels[0].id).toBe(DEFAULT_MODEL_ID);
  });

  it("marks the model out of date when the catalogue moves to a new tag", async () => {
    images = [image("one", DEFAULT_IMAGE)];
    const [record] = await refreshModelList();
    const {
      localImage: _image,
      prevDockerName: _prev,
      isDownloading: _pulling,
      downloadInfo: _progress,
      isEnabled: _on,
      isOutOfDate: _old,
      isDiscontinued: _gone,
      ...item
    } = record!;
    const moved = { ...item, dockerName: DEFAULT_IMAGE.replace(":v1", ":v2") };
    await net.control("POST", "catalogue", { items: [moved] });
    try {
      const [model] = await refreshModelList();
      expect(model).toMatchObject({ isOutOfDate: true, prevDockerName: DEFAULT_IMAGE });
    } finally {
      await net.control("POST", "catalogue", { items: [item] });
    }
  });

  it("retries a failing catalogue after 500, 1000 and 1500 ms, then succeeds", async () => {
    await net.control("POST", "faults", { endpoint: CATALOGUE_PATH, status: 503, times: 3 });
    const client = new QueryClient();
    const observer = new QueryObserver(client, modelListQuery);
    const since = await net.mark();
    const stop = observer.subscribe(() => {});
    try {
      await vi.waitFor(() => expect(observer.getCurrentResult().isSuccess).toBe(true), { timeout: 15_000 });
      const tries = (await postsTo(CATALOGUE_PATH, since)).map((entry) => Date.parse(entry.at));
      expect(tries).toHaveLength(4);
      const waits = tries.slice(1).map((at, n) => at - tries[n]!);
      waits.forEach((wait, n) => expect(wait).toBeGreaterThanOrEqual(500 * (n + 1) - 20));
      // Sooner than the query cache's own first retry (1000 ms).
      expect(waits[0]).toBeLessThan(1000);
      expect(useModelStore.getState().allModels.map((model) => model.id)).toEqual([DEFAULT_MODEL_ID]);
    } finally {
      stop();
      client.clear();
    }
  });
});

describe("the download report", () => {
  it("sends the model id with a signed request", async () => {
    const since = await net.mark();
    await sendDownloadFeedback(DEFAULT_MODEL_ID);
    const [request] = await postsTo("/api/v5/prompt-app/update-download", since);
    expect(request!.verdict).toMatchObject({ accepted: true });
    expect(JSON.parse(request!.body!).modelId).toBe(DEFAULT_MODEL_ID);
  });

  it("without a model id fails and sends nothing", async () => {
    const since = await net.mark();
    await expect(sendDownloadFeedback("")).rejects.toThrow("No modelId provided!");
    expect(await net.records(since, "backend")).toEqual([]);
  });
});
