import { describe, expect, it } from "vitest";
import {
  channelStatusView,
  displayedProgress,
  dockerStatusView,
  elapsedText,
  placeholderCount,
  queueView,
  runningJobState,
  shownOrder,
  estimateText,
  type QueueView,
} from "../../pages/train/job-view.ts";
import type { CurrentJob } from "../../work/jobs/job-store.ts";

const currentJob = (fields: Partial<CurrentJob> = {}): CurrentJob => ({
  id: "job-0000000000-abcdefghij",
  percentage: 10,
  status: "Running",
  containerPercentage: 0,
  showSuccessAnimation: false,
  reward: 1.5,
  startTime: "2026-01-01T00:00:00.000Z",
  ...fields,
});

describe("the queue row", () => {
  it.each<[string, number, number, boolean, QueueView]>([
    ["no usable model, whatever auto-run says", 0, 0, true, "install-model"],
    ["no usable model with auto-run off", 0, 0, false, "install-model"],
    ["a model and auto-run on", 0, 1, true, "waiting"],
    ["a model and auto-run off", 0, 2, false, "auto-run-off"],
    ["queued jobs stay with auto-run off", 1, 1, false, "jobs"],
    ["queued jobs without a model", 2, 0, true, "jobs"],
  ])("%s", (_, pending, installed, autoRun, view) => {
    expect(queueView(pending, installed, autoRun)).toBe(view);
  });

  it.each([
    [0, 3],
    [1, 2],
    [3, 0],
    [4, 0],
  ])("%s queued jobs leave %s free slots", (pending, free) => {
    expect(placeholderCount(pending)).toBe(free);
  });

  it("reads a queued order's card fields, with defaults for missing ones", () => {
    const order = shownOrder({
      id: "o1",
      dockerConfig: { image: "repo:v1" },
      title: "Detect",
      icon: "/icon.png",
      reward: 2,
      estimateTime: { from: 30, to: 60 },
    });
    expect(order).toEqual({
      id: "o1",
      title: "Detect",
      icon: "/icon.png",
      reward: 2,
      estimateFrom: 30,
      estimateTo: 60,
    });
    expect(estimateText(order)).toBe("30 ~ 60s");
    expect(shownOrder({ id: "o2", dockerConfig: { image: "repo:v1" } })).toMatchObject({ title: "", reward: 0 });
  });
});

describe("the running job", () => {
  it.each<[string, CurrentJob | null, number]>([
    ["no current job", null, 0],
    ["consumer and container share", currentJob({ percentage: 10, containerPercentage: 40 }), 50],
    ["a sum above 100 is not cut", currentJob({ percentage: 90, containerPercentage: 40 }), 130],
  ])("progress: %s", (_, job, progress) => {
    expect(displayedProgress(job)).toBe(progress);
  });

  it.each<[string, Partial<CurrentJob>, ReturnType<typeof runningJobState>]>([
    ["an error wins over success", { error: "boom", showSuccessAnimation: true }, { kind: "error", error: "boom" }],
    ["success with its reward", { showSuccessAnimation: true, reward: 2.25 }, { kind: "success", reward: 2.25 }],
    [
      "success without a reward shows 0",
      { showSuccessAnimation: true, reward: undefined as unknown as number },
      { kind: "success", reward: 0 },
    ],
    [
      "running without a status text",
      { status: "" },
      { kind: "running", status: "Pulling image", shortId: "abcdefghij" },
    ],
    [
      "running with its status",
      { status: "Running container" },
      { kind: "running", status: "Running container", shortId: "abcdefghij" },
    ],
  ])("state: %s", (_, fields, state) => {
    expect(runningJobState(currentJob(fields))).toEqual(state);
  });

  it.each([
    [0, "00:00:00"],
    [3_725_000, "01:02:05"],
    [3_725_999, "01:02:05"],
    [100 * 3_600_000, "100:00:00"],
    [-5000, "00:00:00"],
  ])("%s ms elapsed reads %s", (ms, text) => {
    expect(elapsedText(ms)).toBe(text);
  });
});

describe("the status labels", () => {
  it.each([
    ["loading", "common.label.connecting", true, false],
    ["disconnected", "common.label.disconnected", false, true],
    ["error", "common.label.disconnected", false, true],
    ["connected", "common.label.connected", false, false],
  ])("job channel %s", (status, labelKey, isLoading, isError) => {
    expect(channelStatusView(status)).toEqual({ labelKey, isLoading, isError });
  });

  it.each([
    ["loading", "common.label.connecting", true, false],
    ["error", "common.label.disconnected", false, true],
    ["ready", "common.label.connected", false, false],
  ])("Docker %s", (status, labelKey, isLoading, isError) => {
    expect(dockerStatusView(status)).toEqual({ labelKey, isLoading, isError });
  });
});
