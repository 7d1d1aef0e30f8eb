import { act } from "react";
import { createRoot } from "react-dom/client";
import { afterEach, describe, expect, it } from "vitest";
import { DockerPullingLogs } from "../../work/models/DockerPullingLogs.tsx";
import { downloadProgress, isInstallingPhase } from "../../work/models/download-progress.ts";
import type { DownloadInfoEntry, PullProgressPayload } from "../../work/models/model-record.ts";
import { useModelStore } from "../../work/models/model-store.ts";
import { handlePullProgress } from "../../work/models/pull-progress.ts";
import { modelRecord } from "../support/models.ts";

(globalThis as { IS_REACT_ACT_ENVIRONMENT?: boolean }).IS_REACT_ACT_ENVIRONMENT = true;

const layer = (id: string, status: string, sizes: Partial<DownloadInfoEntry> = {}): DownloadInfoEntry => ({
  imageName: "repo:v1",
  id,
  status,
  ...sizes,
});
const A = "aaaaaaaaaaaa";
const B = "bbbbbbbbbbbb";

describe("the installing phase", () => {
  it.each<[string, string, DownloadInfoEntry[], boolean]>([
    ["no entries", "repo:v1", [], false],
    ["only the tag's entry", "repo:v1", [layer("v1", "Pulling from repo")], false],
    [
      "every layer already there, from the first layer on",
      "repo:v1",
      [layer("v1", "Pulling from repo"), layer(A, "Already exists")],
      true,
    ],
    ["one layer still downloading", "repo:v1", [layer(A, "Pull complete"), layer(B, "Downloading")], false],
    [
      "layers complete or extracting",
      "repo:v1",
      [layer(A, "Download complete"), layer(B, "Extracting"), layer("cccccccccccc", "Pull complete")],
      true,
    ],
    ["a layer without a status", "repo:v1", [{ imageName: "repo:v1", id: A }], false],
    [
      "a twelve-character tag behind a registry port is not a layer",
      "127.0.0.1:5000/repo:release-2025",
      [layer("release-2025", "Pulling from repo"), layer(A, "Already exists")],
      true,
    ],
    ["ids of another length are not layers", "repo:v1", [layer("abc", "Waiting")], false],
  ])("%s: %s", (_name, dockerName, downloadInfo, expected) => {
    expect(isInstallingPhase({ dockerName, downloadInfo })).toBe(expected);
  });
});

describe("the download progress", () => {
  it.each<[string, boolean, DownloadInfoEntry[], { downloaded: number; total: number; percent: number }]>([
    [
      "not downloading",
      false,
      [layer(A, "Downloading", { downloadedSize: 5, totalSize: 10 })],
      { downloaded: 0, total: 0, percent: 0 },
    ],
    ["downloading, nothing reported yet", true, [], { downloaded: 0, total: 0, percent: 0 }],
    ["no sizes yet", true, [layer("v1", "Pulling"), layer(A, "Waiting")], { downloaded: 0, total: 0, percent: 0 }],
    [
      "a count without any total",
      true,
      [layer(A, "Downloading", { downloadedSize: 5 })],
      { downloaded: 0, total: 0, percent: 0 },
    ],
    [
      "sums over every entry, the tag's included",
      true,
      [
        layer("v1", "Pulling", { downloadedSize: 10, totalSize: 10 }),
        layer(A, "Downloading", { downloadedSize: 30, totalSize: 90 }),
        layer(B, "Waiting"),
      ],
      { downloaded: 40, total: 100, percent: 40 },
    ],
  ])("%s", (_name, isDownloading, downloadInfo, expected) => {
    expect(downloadProgress({ isDownloading, downloadInfo })).toEqual(expected);
  });
});

describe("the pull progress hook", () => {
  const record: PullProgressPayload = { imageName: "repo:v1", id: A, status: "Downloading" };
  it.each<[string, unknown, PullProgressPayload[]]>([
    ["a record with an id", record, [record]],
    ["a JSON text of a record with an id", JSON.stringify(record), [record]],
    ["the native failure text", "Error pulling image repo:v1: connection reset", []],
    ["a record without an id", { imageName: "repo:v1", status: "Digest: sha256:00" }, []],
    ["a record with an empty id", { imageName: "repo:v1", id: "" }, []],
    ["a JSON text that is not a record", "42", []],
    ["null", null, []],
  ])("%s", (_name, value, merged) => {
    const seen: PullProgressPayload[] = [];
    handlePullProgress(value, (payload) => seen.push(payload));
    expect(seen).toEqual(merged);
  });
});

describe("DockerPullingLogs", () => {
  afterEach(() => useModelStore.getState().setAllModels([]));

  it("installs the handler before the first paint, merges into the store, and removes it on unmount", () => {
    useModelStore.getState().setAllModels([modelRecord("m", "repo:v1", { isDownloading: true })]);
    const root = createRoot(document.createElement("div"));
    expect(window.handleDockerPullingLogs).toBeUndefined();
    act(() => root.render(<DockerPullingLogs />));
    expect(typeof window.handleDockerPullingLogs).toBe("function");
    window.handleDockerPullingLogs!(JSON.stringify({ imageName: "repo:v1", id: A, status: "Waiting" }));
    expect(useModelStore.getState().allModels[0]!.downloadInfo).toEqual([
      { imageName: "repo:v1", id: A, status: "Waiting" },
    ]);
    act(() => root.unmount());
    expect("handleDockerPullingLogs" in window).toBe(false);
  });
});
