import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import type { JobStoreHook } from "../../work/jobs/job-store.ts";
import { handleDockerLogs } from "../../work/loop/container-log.ts";
import { isDefaultModelUsable } from "../../work/loop/default-model.ts";
import { startDockerPing, type IntervalClock } from "../../work/loop/docker-status.ts";
import { removeLeftoversWhenIdle } from "../../work/loop/leftover-containers.ts";
import { createPollingSource, type PollingConditions } from "../../work/loop/polling-source.ts";
import { deferred } from "../support/deferred.ts";
import { currentJob, testJobStore } from "../support/job-store.ts";
import { jobOrder } from "../support/jobs.ts";
import { image, modelRecord } from "../support/models.ts";

const timers: IntervalClock = {
  setInterval: (tick, ms) => setInterval(tick, ms),
  clearInterval: (handle) => clearInterval(handle as ReturnType<typeof setInterval>),
};

const messages = (store: JobStoreHook) => store.getState().logs.map(({ message, level }) => [level, message]);

beforeEach(() => {
  vi.spyOn(console, "log").mockImplementation(() => {});
  vi.spyOn(console, "error").mockImplementation(() => {});
});
afterEach(() => {
  vi.useRealTimers();
  vi.restoreAllMocks();
});

describe("handleDockerLogs", () => {
  const recorded = new Error("the model crashed");
  it.each<[string, unknown, { logs: string[][]; job: Record<string, unknown> }]>([
    [
      "a progress without a message",
      { status: "running", progress: 50 },
      { logs: [], job: { containerPercentage: 20, status: "Starting docker container", error: recorded } },
    ],
    [
      "a progress of 0",
      { status: "running", progress: 0 },
      { logs: [], job: { containerPercentage: 0, error: recorded } },
    ],
    ["a progress sent as text", { status: "running", progress: "50" }, { logs: [], job: { containerPercentage: 0 } }],
    [
      "a status line, also as JSON text",
      '{"status":"initializing","message":"Creating container zorvane-a"}',
      {
        logs: [["info", "Creating container zorvane-a"]],
        job: { status: "Creating container zorvane-a", error: null },
      },
    ],
    [
      "an error line with its error",
      { status: "error", message: "Inference failed", error: "CUDA out of memory" },
      {
        logs: [["error", "Inference failed"]],
        job: { status: "Inference failed", error: new Error("CUDA out of memory") },
      },
    ],
    [
      "an error line without its error",
      { status: "error", message: "Inference failed", error: "" },
      { logs: [["error", "Inference failed"]], job: { error: new Error("Inference failed") } },
    ],
    [
      "a line with progress and message",
      { status: "running", message: "Half way", progress: 50 },
      { logs: [["info", "Half way"]], job: { containerPercentage: 20, status: "Half way", error: null } },
    ],
    ["a result line without message", { status: "success", output: "x" }, { logs: [], job: { error: recorded } }],
    ["a line without status", { message: "hello" }, { logs: [], job: { error: recorded } }],
    ["an empty status", { status: "", message: "hello" }, { logs: [], job: { error: recorded } }],
    ["a number", 42, { logs: [], job: { error: recorded } }],
    ["an array", [{ status: "x", message: "y" }], { logs: [], job: { error: recorded } }],
    ["a JSON text of a text", '"quoted"', { logs: [], job: {} }],
    [
      "a plain text",
      "Starting container monitoring task",
      { logs: [["info", "[Docker] Starting container monitoring task"]], job: { error: recorded } },
    ],
    [
      "a text that already names Docker",
      "[Docker] Docker is running: true",
      { logs: [["info", "[Docker] [Docker] Docker is running: true"]], job: {} },
    ],
    ["null", null, { logs: [["info", "[Docker] null"]], job: {} }],
  ])("%s", (_name, line, { logs, job }) => {
    const store = testJobStore();
    store.getState().initJob(currentJob("a", { error: recorded }));
    handleDockerLogs(line, store);
    expect(messages(store)).toEqual(logs);
    expect(store.getState().currentJob).toMatchObject(job);
  });

  it("a later line with another status clears the recorded error; nothing happens without a current job", () => {
    const store = testJobStore();
    handleDockerLogs({ status: "error", message: "m", error: "e" }, store);
    expect(store.getState().currentJob).toBeNull();
    store.getState().initJob(currentJob("a"));
    handleDockerLogs({ status: "error", message: "m", error: "e" }, store);
    expect(store.getState().currentJob!.error).toEqual(new Error("e"));
    handleDockerLogs({ status: "running", message: "n" }, store);
    expect(store.getState().currentJob).toMatchObject({ status: "n", error: null });
    expect(messages(store)).toEqual([
      ["info", "n"],
      ["error", "m"],
      ["error", "m"],
    ]);
  });
});

describe("the Docker ping", () => {
  it("pings at once and every 3 s, and takes an answer only when it is newer than the last one taken", async () => {
    vi.useFakeTimers();
    const answers: ReturnType<typeof deferred<null>>[] = [];
    const statuses: string[] = [];
    const stop = startDockerPing({
      ping: () => {
        answers.push(deferred<null>());
        return answers.at(-1)!.promise;
      },
      onStatus: (status) => statuses.push(status),
      clock: timers,
    });
    expect(answers).toHaveLength(1);
    await vi.advanceTimersByTimeAsync(2999);
    expect(answers).toHaveLength(1);
    await vi.advanceTimersByTimeAsync(1);
    expect(answers).toHaveLength(2);

    // The second ping answers first; the first one's late failure is old news.
    answers[1]!.resolve(null);
    await vi.advanceTimersByTimeAsync(0);
    answers[0]!.reject("Docker is not running: timeout");
    await vi.advanceTimersByTimeAsync(3000);
    answers[2]!.reject("Docker is not running: refused");
    await vi.advanceTimersByTimeAsync(0);
    expect(statuses).toEqual(["ready", "error"]);

    stop();
    await vi.advanceTimersByTimeAsync(3000);
    answers[3]?.resolve(null);
    expect(answers).toHaveLength(3);
    await vi.advanceTimersByTimeAsync(0);
    expect(statuses).toEqual(["ready", "error"]);
  });
});

describe("the clean-up of leftover job containers", () => {
  it("runs at once while no job is queued", () => {
    const remove = vi.fn();
    removeLeftoversWhenIdle(testJobStore(), remove);
    expect(remove).toHaveBeenCalledOnce();
  });

  it("waits while a job runs, and runs once when the queue has emptied", () => {
    const store = testJobStore();
    store.getState().addPendingJob(jobOrder("a"));
    const remove = vi.fn();
    removeLeftoversWhenIdle(store, remove);
    store.getState().addPendingJob(jobOrder("b"));
    store.getState().removePendingJob(jobOrder("a"));
    expect(remove).not.toHaveBeenCalled();
    store.getState().removePendingJob(jobOrder("b"));
    store.getState().addPendingJob(jobOrder("c"));
    store.getState().removePendingJob(jobOrder("c"));
    expect(remove).toHaveBeenCalledOnce();
  });

  it("a cancelled wait never runs", () => {
    const store = testJobStore();
    store.getState().addPendingJob(jobOrder("a"));
    const remove = vi.fn();
    removeLeftoversWhenIdle(store, remove)();
    store.getState().removePendingJob(jobOrder("a"));
    expect(remove).not.toHaveBeenCalled();
  });
});

describe("the default model", () => {
  const id = "OBJECT_DETECTION_Yvm5HpozEH";
  const installed = { localImage: image("one", "reg/od:v1") };
  it.each<[string, ReturnType<typeof modelRecord>[], boolean]>([
    ["installed, enabled and current", [modelRecord(id, "reg/od:v1", installed)], true],
    ["missing", [modelRecord("OTHER", "reg/od:v1", installed)], false],
    ["not installed", [modelRecord(id, "reg/od:v1")], false],
    ["switched off", [modelRecord(id, "reg/od:v1", { ...installed, isEnabled: false })], false],
    ["out of date", [modelRecord(id, "reg/od:v2", { ...installed, isOutOfDate: true })], false],
    ["discontinued", [modelRecord(id, "reg/od:v1", { ...installed, isDiscontinued: true })], false],
  ])("%s", (_name, models, usable) => {
    expect(isDefaultModelUsable(models)).toBe(usable);
  });
});

describe("the polling source", () => {
  const usable: PollingConditions = { canWork: true, defaultModelUsable: true };

  function pollingSource() {
    const store = testJobStore();
    const requests: ReturnType<typeof deferred<ReturnType<typeof jobOrder>>>[] = [];
    const source = createPollingSource({
      startAIJob: () => {
        requests.push(deferred());
        return requests.at(-1)!.promise;
      },
      jobs: store,
      clock: timers,
    });
    return { store, requests, source };
  }

  it.each<[string, PollingConditions]>([
    ["work is impossible", { canWork: false, defaultModelUsable: true }],
    ["the default model is unusable", { canWork: true, defaultModelUsable: false }],
  ])("sends nothing while %s", async (_name, conditions) => {
    vi.useFakeTimers();
    const { requests, source } = pollingSource();
    source.restart(conditions);
    await vi.advanceTimersByTimeAsync(20_000);
    expect(requests).toHaveLength(0);
  });

  it("asks 5 s after each restart, never while an order is queued, and queues the order", async () => {
    vi.useFakeTimers();
    const { store, requests, source } = pollingSource();
    store.getState().addPendingJob(jobOrder("from-channel"));
    source.restart(usable);
    await vi.advanceTimersByTimeAsync(10_000);
    expect(requests).toHaveLength(0);

    store.getState().removePendingJob(jobOrder("from-channel"));
    source.restart(usable);
    await vi.advanceTimersByTimeAsync(4999);
    expect(requests).toHaveLength(0);
    await vi.advanceTimersByTimeAsync(1);
    expect(requests).toHaveLength(1);
    requests[0]!.resolve(jobOrder("polled"));
    await vi.advanceTimersByTimeAsync(0);
    expect(store.getState().pendingJobs.map((order) => order.id)).toEqual(["polled"]);
  });

  it("keeps one request in flight, and still queues an order that arrives after a restart", async () => {
    vi.useFakeTimers();
    const { store, requests, source } = pollingSource();
    source.restart(usable);
    await vi.advanceTimersByTimeAsync(5000);
    await vi.advanceTimersByTimeAsync(15_000);
    expect(requests).toHaveLength(1);

    source.restart(usable);
    await vi.advanceTimersByTimeAsync(5000);
    expect(requests).toHaveLength(1);
    requests[0]!.resolve(jobOrder("late"));
    await vi.advanceTimersByTimeAsync(0);
    expect(store.getState().pendingJobs.map((order) => order.id)).toEqual(["late"]);
    expect(store.getState().logs).toEqual([]);
  });

  it("logs each failure by its text, drops a late one, and asks again on the next tick", async () => {
    vi.useFakeTimers();
    const { store, requests, source } = pollingSource();
    source.restart(usable);
    await vi.advanceTimersByTimeAsync(5000);
    requests[0]!.reject("Docker is not running: x");
    await vi.advanceTimersByTimeAsync(5000);
    expect(requests).toHaveLength(2);
    expect(messages(store)).toEqual([["error", "Error starting AI job: Docker is not running: x"]]);
    expect(console.error).toHaveBeenCalledWith("Error starting AI job", "Docker is not running: x");

    source.stop();
    requests[1]!.reject("late failure");
    await vi.advanceTimersByTimeAsync(10_000);
    expect(requests).toHaveLength(2);
    expect(store.getState().logs).toHaveLength(1);
  });

  it("refuses an order already queued with the cause Unknown error", async () => {
    vi.useFakeTimers();
    const { store, requests, source } = pollingSource();
    source.restart(usable);
    await vi.advanceTimersByTimeAsync(5000);
    store.getState().addPendingJob(jobOrder("same"));
    requests[0]!.resolve(jobOrder("same"));
    await vi.advanceTimersByTimeAsync(0);
    expect(messages(store)).toEqual([["error", "Error starting AI job: Unknown error"]]);
    expect(store.getState().pendingJobs).toHaveLength(1);
  });
});
