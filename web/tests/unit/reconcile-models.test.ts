import { describe, expect, it } from "vitest";
import type { ImageSummary } from "../../core/bridge/native-types.ts";
import { isSameImage, parseImageReference } from "../../work/models/image-reference.ts";
import type { CatalogueItem, ModelRecord } from "../../work/models/model-record.ts";
import { reconcileModels } from "../../work/models/reconcile-models.ts";
import { catalogueItem, image, modelRecord } from "../support/models.ts";

describe("parseImageReference", () => {
  it.each([
    ["repo:v1", "repo", "v1"],
    ["repo", "repo", "latest"],
    ["org/repo:v2", "org/repo", "v2"],
    ["127.0.0.1:5000/kelu-test/object-detection:v1", "127.0.0.1:5000/kelu-test/object-detection", "v1"],
    ["127.0.0.1:5000/kelu-test/object-detection", "127.0.0.1:5000/kelu-test/object-detection", "latest"],
    [`repo:v1@sha256:${"a".repeat(64)}`, "repo", "v1"],
    [`127.0.0.1:5000/repo@sha256:${"a".repeat(64)}`, "127.0.0.1:5000/repo", "latest"],
  ])("%s", (reference, repository, tag) => {
    expect(parseImageReference(reference)).toEqual({ repository, tag });
  });

  it("compares repository and tag, a missing tag as latest", () => {
    expect(isSameImage("repo", "repo:latest")).toBe(true);
    expect(isSameImage("repo:v1", "other:v1")).toBe(false);
    expect(isSameImage("reg:5000/repo:v1", "reg:5000/repo:v2")).toBe(false);
  });
});

/** The local fields of a result, with the local image by its id. */
function localState(models: ModelRecord[]) {
  return models.map((model) => ({
    id: model.id,
    localImage: model.localImage?.Id ?? null,
    isOutOfDate: model.isOutOfDate,
    prevDockerName: model.prevDockerName,
    isDownloading: model.isDownloading,
    downloadInfo: model.downloadInfo,
    isEnabled: model.isEnabled,
    isDiscontinued: model.isDiscontinued,
  }));
}

type LocalState = ReturnType<typeof localState>[number];

const state = (id: string, fields: Partial<LocalState> = {}): LocalState => ({
  id,
  localImage: null,
  isOutOfDate: false,
  prevDockerName: null,
  isDownloading: false,
  downloadInfo: [],
  isEnabled: true,
  isDiscontinued: false,
  ...fields,
});

const REGISTRY_REPO = "127.0.0.1:5000/kelu-test/object-detection";
const progress = [{ imageName: "repo:v2", id: "aaaaaaaaaaaa", status: "Downloading" }];

describe("reconcileModels", () => {
  it.each<[string, ModelRecord[], CatalogueItem[], ImageSummary[], LocalState[]]>([
    ["nothing installed", [], [catalogueItem("m", "repo:v1")], [], [state("m")]],
    [
      "installed with the catalogue's tag",
      [],
      [catalogueItem("m", "repo:v1")],
      [image("other", "x:1"), image("one", "repo:v1")],
      [state("m", { localImage: "sha256:one" })],
    ],
    [
      "first refresh of an empty store, repo:v1 installed against repo:v2: out of date",
      [],
      [catalogueItem("m", "repo:v2")],
      [image("one", "repo:v1")],
      [state("m", { localImage: "sha256:one", isOutOfDate: true })],
    ],
    [
      "the next refresh names the stored reference as the previous one",
      [modelRecord("m", "repo:v2", { isOutOfDate: true })],
      [catalogueItem("m", "repo:v2")],
      [image("one", "repo:v1")],
      [state("m", { localImage: "sha256:one", isOutOfDate: true, prevDockerName: "repo:v2" })],
    ],
    [
      "the catalogue moves from repo:v1 to repo:v2",
      [modelRecord("m", "repo:v1", { localImage: image("one", "repo:v1") })],
      [catalogueItem("m", "repo:v2")],
      [image("one", "repo:v1")],
      [state("m", { localImage: "sha256:one", isOutOfDate: true, prevDockerName: "repo:v1" })],
    ],
    [
      "a reference without a tag is current with repo:latest",
      [],
      [catalogueItem("m", "repo")],
      [image("one", "repo:latest")],
      [state("m", { localImage: "sha256:one" })],
    ],
    [
      "a tag of another repository does not make the model current",
      [],
      [catalogueItem("m", "repo:v2")],
      [image("one", "repo:v1", "other:v2")],
      [state("m", { localImage: "sha256:one", isOutOfDate: true })],
    ],
    [
      "the image holding the catalogue's reference is the local image, wherever the engine lists it",
      [],
      [catalogueItem("m", "repo:v2")],
      [image("first", "repo:v1"), image("second", "repo:v0", "repo:v2")],
      [state("m", { localImage: "sha256:second" })],
    ],
    [
      "a registry port is part of the repository",
      [],
      [catalogueItem("m", `${REGISTRY_REPO}:v1`), catalogueItem("n", "127.0.0.1:5000/kelu-test/other:v1")],
      [image("one", `${REGISTRY_REPO}:v1`), image("old", "127.0.0.1:5000/kelu-test/other:v0")],
      [state("m", { localImage: "sha256:one" }), state("n", { localImage: "sha256:old", isOutOfDate: true })],
    ],
    [
      "another repository of the same registry does not count",
      [],
      [catalogueItem("m", `${REGISTRY_REPO}:v1`)],
      [image("one", "127.0.0.1:5000/kelu-test/other:v1")],
      [state("m")],
    ],
    [
      "a digest in the catalogue's reference is not part of the tag",
      [],
      [catalogueItem("m", `repo:v1@sha256:${"b".repeat(64)}`)],
      [image("one", "repo:v1")],
      [state("m", { localImage: "sha256:one" })],
    ],
    [
      "a switched-off model stays off, a new one starts on",
      [modelRecord("m", "repo:v1", { isEnabled: false })],
      [catalogueItem("m", "repo:v1"), catalogueItem("n", "new:v1")],
      [],
      [state("m", { isEnabled: false }), state("n")],
    ],
    [
      "a running install keeps its progress until the catalogue's tag is installed",
      [modelRecord("m", "repo:v2", { isDownloading: true, downloadInfo: progress })],
      [catalogueItem("m", "repo:v2")],
      [],
      [state("m", { isDownloading: true, downloadInfo: progress })],
    ],
    [
      "a running update keeps its progress while the model is out of date",
      [modelRecord("m", "repo:v2", { isDownloading: true, downloadInfo: progress })],
      [catalogueItem("m", "repo:v2")],
      [image("one", "repo:v1")],
      [
        state("m", {
          localImage: "sha256:one",
          isOutOfDate: true,
          prevDockerName: "repo:v2",
          isDownloading: true,
          downloadInfo: progress,
        }),
      ],
    ],
    [
      "an install ends once the catalogue's tag is installed",
      [modelRecord("m", "repo:v2", { isDownloading: true, downloadInfo: progress })],
      [catalogueItem("m", "repo:v2")],
      [image("two", "repo:v2")],
      [state("m", { localImage: "sha256:two", prevDockerName: "repo:v2" })],
    ],
    [
      "a model that left the catalogue stays first while its repository is installed, and is dropped when not",
      [
        modelRecord("left", "gone:v1", {
          isEnabled: false,
          isOutOfDate: true,
          prevDockerName: "gone:v0",
          isDownloading: true,
        }),
        modelRecord("dropped", "lost:v1"),
      ],
      [catalogueItem("m", "repo:v1")],
      [image("g", "gone:v0")],
      [
        state("left", {
          localImage: "sha256:g",
          isEnabled: false,
          isOutOfDate: true,
          prevDockerName: "gone:v0",
          isDiscontinued: true,
        }),
        state("m"),
      ],
    ],
  ])("%s", (_name, stored, catalogue, images, expected) => {
    expect(localState(reconcileModels(stored, catalogue, images))).toEqual(expected);
  });

  it("keeps every catalogue field as sent and only the local image it found", () => {
    const item = catalogueItem("m", "repo:v1", { extra: { kept: true }, localImage: image("stale", "repo:v1") });
    const [record] = reconcileModels([], [item], []);
    expect(record).not.toHaveProperty("localImage");
    expect(record).toMatchObject({ extra: { kept: true }, name: item.name, config: item.config });
  });

  it("drops a stored record whose reference is not a text instead of failing", () => {
    const broken = { ...modelRecord("left", "x:1"), dockerName: undefined } as unknown as ModelRecord;
    expect(reconcileModels([broken], [], [image("one", "x:1")])).toEqual([]);
  });
});
