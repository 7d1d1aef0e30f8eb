import { describe, expect, it } from "vitest";
import { waitUntilImagesIdle } from "../../work/jobs/running-image.ts";
import type { JobOrder } from "../../work/jobs/job-order.ts";
import { AUTO_RUN_KEY } from "../../work/jobs/job-store.ts";
import { currentJob, testJobStore } from "../support/job-store.ts";
import { jobOrder } from "../support/jobs.ts";
import { memoryStorage } from "../support/models.ts";

const order = (id: string, image = "reg/model:v1"): JobOrder => jobOrder(id, { image });

function jobStore(stored: Record<string, string> = {}) {
  const storage = memoryStorage(stored);
  const started: JobOrder[][] = [];
  const store = testJobStore({ storage, startConsumer: () => started.push(store.getState().pendingJobs) });
  return { store, storage, started };
}

describe("the job log", () => {
  it("puts the newest entry first with its time, and keeps 500", () => {
    const { store } = jobStore();
    for (let n = 1; n <= 501; n++) store.getState().addLog({ message: `line ${n}`, level: "info" });
    const { logs } = store.getState();
    expect(logs).toHaveLength(500);
    expect(logs[0]).toEqual({ message: "line 501", level: "info", timestamp: "2025-01-01T12:00:00.505Z", id: 501 });
    expect(logs.at(-1)!.message).toBe("line 2");
    expect(new Set(logs.map((entry) => entry.id)).size).toBe(500);
  });
});

describe("the queue", () => {
  it("queues in arrival order and starts the consumer with the new order in place", () => {
    const { store, started } = jobStore();
    store.getState().addPendingJob(order("a"));
    store.getState().addPendingJob(order("b"));
    expect(started.map((queue) => queue.map((queued) => queued.id))).toEqual([["a"], ["a", "b"]]);
  });

  it("refuses an id already queued, the running one too, until its run has ended", () => {
    const { store, started } = jobStore();
    store.getState().addPendingJob(order("a"));
    store.getState().addPendingJob(order("b"));
    const queue = store.getState().pendingJobs;
    expect(() => store.getState().addPendingJob(order("a"))).toThrow("Job a is already in the queue");
    expect(store.getState().pendingJobs).toBe(queue);
    expect(started).toHaveLength(2);
    store.getState().removePendingJob(order("a"));
    store.getState().addPendingJob(order("a"));
    expect(store.getState().pendingJobs.map((queued) => queued.id)).toEqual(["b", "a"]);
  });

  it("clears the queue and the current job together", () => {
    const { store } = jobStore();
    store.getState().addPendingJob(order("a"));
    store.getState().initJob(currentJob("a"));
    store.getState().clearAllJobs();
    expect(store.getState()).toMatchObject({ pendingJobs: [], currentJob: null });
  });
});

describe("the current job", () => {
  it.each([
    [50, 20],
    [1.25, 1],
    [150, 60],
    [0, 0],
  ])("a container progress of %d gives %d", (percent, scaled) => {
    const { store } = jobStore();
    store.getState().initJob(currentJob("a"));
    store.getState().setContainerProgress(percent);
    expect(store.getState().currentJob!.containerPercentage).toBe(scaled);
  });

  it("merges fields into a new record", () => {
    const { store } = jobStore();
    store.getState().initJob(currentJob("a"));
    const before = store.getState().currentJob;
    store.getState().updateCurrentJob({ status: "Extracting result", percentage: 30 });
    expect(store.getState().currentJob).toEqual({ ...before, status: "Extracting result", percentage: 30 });
    expect(before!.status).toBe("Starting docker container");
  });

  it("ignores updates while there is none, before the first job and after clearing", () => {
    const { store } = jobStore();
    store.getState().updateCurrentJob({ status: "x" });
    store.getState().setContainerProgress(50);
    expect(store.getState().currentJob).toBeNull();
    store.getState().initJob(currentJob("a"));
    store.getState().clearAllJobs();
    store.getState().updateCurrentJob({ status: "x" });
    store.getState().setContainerProgress(50);
    expect(store.getState().currentJob).toBeNull();
  });
});

describe("the auto-run switch", () => {
  it.each<[string, Record<string, string>, boolean]>([
    ["nothing stored", {}, true],
    ["stored true", { [AUTO_RUN_KEY]: "true" }, true],
    ["stored false", { [AUTO_RUN_KEY]: "false" }, false],
    ["any other text", { [AUTO_RUN_KEY]: "TRUE" }, false],
  ])("%s", (_name, stored, enabled) => {
    expect(jobStore(stored).store.getState().isAutoRunningEnabled).toBe(enabled);
  });

  it("is written at once when switched", () => {
    const { store, storage } = jobStore();
    store.getState().setIsAutoRunningEnabled(false);
    expect(storage.items.get(AUTO_RUN_KEY)).toBe("false");
    expect(jobStore(Object.fromEntries(storage.items)).store.getState().isAutoRunningEnabled).toBe(false);
    store.getState().setIsAutoRunningEnabled(true);
    expect(storage.items.get(AUTO_RUN_KEY)).toBe("true");
  });
});

describe("waitUntilImagesIdle", () => {
  it("waits while a running or queued order uses an image of the repository", async () => {
    const { store } = jobStore();
    await waitUntilImagesIdle(store, ["reg/model:v2"]);
    store.getState().addPendingJob(order("other", "reg/other:v1"));
    await waitUntilImagesIdle(store, ["reg/model:v2"]);
    store.getState().addPendingJob(order("queued", "reg/model:v1"));

    let done = false;
    const waiting = waitUntilImagesIdle(store, ["127.0.0.1:5000/x:v9", "reg/model:v2"]).then(() => (done = true));
    store.getState().removePendingJob(order("other"));
    store.getState().addLog({ message: "unrelated change", level: "info" });
    await Promise.resolve();
    expect(done).toBe(false);
    store.getState().removePendingJob(order("queued"));
    await waiting;
    expect(done).toBe(true);
  });
});
