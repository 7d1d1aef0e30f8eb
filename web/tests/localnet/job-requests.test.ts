import { afterAll, beforeAll, beforeEach, describe, expect, it, vi } from "vitest";
import { getErrorMessage } from "../../core/http/error-message.ts";
import { isPassingFault, type RetryPlan } from "../../core/http/passing-fault.ts";
import { requestClient } from "../../core/http/request-client.ts";
import { useAppStore } from "../../core/store/app-store.ts";
import {
  COMPLETE_INLINE_PATH,
  COMPLETE_WITH_FILE_PATH,
  completeOrderJob,
  UPLOAD_PATH,
  uploadFileToCdn,
} from "../../work/jobs/job-requests.ts";
import { startAIJob } from "../../work/jobs/start-ai-job.ts";
import { Localnet } from "../support/localnet.ts";
import { prepareNetworkPage } from "../support/network-page.ts";

let net: Localnet;
beforeAll(async () => {
  net = await Localnet.start();
});
afterAll(() => net?.stop());
beforeEach(async () => {
  vi.spyOn(console, "error").mockImplementation(() => {});
  vi.spyOn(console, "warn").mockImplementation(() => {});
  await prepareNetworkPage(net);
  useAppStore.setState({ accessToken: await net.memberToken() });
  return () => vi.restoreAllMocks();
});

describe("the job requests against the stand-in network", () => {
  it("startAIJob gives the queued order with an orderId of its own", async () => {
    const { order } = await net.control<{ order: { id: string; orderId: string } }>("POST", "poll-orders", {});
    const started = await startAIJob();
    expect(started.id).toBe(order.id);
    expect(started.orderId).toMatch(/^[0-9a-f]{24}$/);
    expect(started.orderId).not.toBe(order.orderId);
  });

  it("startAIJob fails by validation when the backend has no job, and by status when refused", async () => {
    expect(getErrorMessage(await startAIJob().catch((error: unknown) => error))).toBe(
      "\nInvalid input: expected object, received null ",
    );
    await net.control("POST", "poll-orders", { order: { estimateTime: { from: "5" } } });
    expect(getErrorMessage(await startAIJob().catch((error: unknown) => error))).toBe(
      "\nInvalid input: expected number, received string estimateTime.from",
    );
    useAppStore.setState({ accessToken: null });
    expect(getErrorMessage(await startAIJob().catch((error: unknown) => error))).toBe("Remote message: Unauthorized");
  });

  it("completes a job with an uploaded file and reads the reward from the answer's item", async () => {
    const { order } = await net.control<{ order: { id: string; payload: string } }>("POST", "poll-orders", {
      order: { reward: 3 },
    });
    await startAIJob();
    const upload = await uploadFileToCdn({ file: new Blob(["{}"], { type: "application/json" }), fileName: "r.json" });
    expect(await (await fetch(upload.url)).text()).toBe("{}");
    expect(await completeOrderJob({ payload: order.payload, resultUrl: upload.url })).toEqual({ reward: 3 });
  });

  it("completes a job with an inline result and reads the reward from the answer's data", async () => {
    const { order } = await net.control<{ order: { id: string } }>("POST", "poll-orders", { order: { reward: 0.25 } });
    await startAIJob();
    expect(await completeOrderJob({ id: order.id, payload: { label: "cat" } })).toEqual({ reward: 0.25 });
    await expect(completeOrderJob({ id: order.id, payload: "again" })).rejects.toMatchObject({
      response: { status: 409 },
    });
  });
});

/** A retry plan that records its waits instead of waiting. */
function recordedRetries(): RetryPlan & { waits: number[] } {
  const waits: number[] = [];
  return { attempts: 4, firstWaitMs: 1000, sleep: async (ms) => void waits.push(ms), waits };
}

async function takenOrder(fields: Record<string, unknown> = {}) {
  const { order } = await net.control<{ order: { id: string; payload: string } }>("POST", "poll-orders", {
    order: { reward: 2, ...fields },
  });
  await startAIJob();
  return order;
}

const tries = async (since: number, path: string) =>
  (await net.records(since, "backend")).filter((entry) => entry.method === "POST" && entry.path === path).length;

describe("the job requests after a passing fault", () => {
  it.each([
    { name: "a 500 once", fault: { status: 500, times: 1 }, tried: 2, waits: [1000] },
    { name: "a dropped connection twice", fault: { drop: true, times: 2 }, tried: 3, waits: [1000, 2000] },
    { name: "a 503 three times", fault: { status: 503, times: 3 }, tried: 4, waits: [1000, 2000, 4000] },
  ])("a completion that meets $name is tried again and completes", async ({ fault, tried, waits }) => {
    const order = await takenOrder();
    await net.control("POST", "faults", { endpoint: COMPLETE_INLINE_PATH, ...fault });
    const since = await net.mark();
    const retries = recordedRetries();
    expect(await completeOrderJob({ id: order.id, payload: { label: "cat" } }, retries)).toEqual({ reward: 2 });
    expect(retries.waits).toEqual(waits);
    expect(await tries(since, COMPLETE_INLINE_PATH)).toBe(tried);
  });

  it.each([
    { name: "a server error past the last try", fault: { status: 502, times: 9 }, text: "Bad Gateway", tried: 4 },
    {
      name: "a 400",
      fault: { status: 400, message: "bad body", times: 1 },
      text: "Remote message: bad body",
      tried: 1,
    },
    { name: "a 401", fault: { status: 401, times: 1 }, text: "Unauthorized", tried: 1 },
  ])("a completion that meets $name fails with it", async ({ fault, text, tried }) => {
    const order = await takenOrder();
    await net.control("POST", "faults", { endpoint: COMPLETE_INLINE_PATH, ...fault });
    const since = await net.mark();
    const failure: unknown = await completeOrderJob({ id: order.id, payload: 1 }, recordedRetries()).catch(
      (error: unknown) => error,
    );
    expect(getErrorMessage(failure)).toContain(text);
    expect(await tries(since, COMPLETE_INLINE_PATH)).toBe(tried);
  });

  it("a repeated completion answered 409 counts as done; a first one answered 409 fails", async () => {
    const order = await takenOrder({ reward: 1.5 });
    const body = { payload: order.payload, resultUrl: "http://127.0.0.1/r.png" };
    // The first try reached the backend but its answer was lost on the way back.
    expect(await completeOrderJob(body, recordedRetries())).toEqual({ reward: 1.5 });
    await net.control("POST", "faults", { endpoint: COMPLETE_WITH_FILE_PATH, status: 500, times: 1 });
    const retries = recordedRetries();
    expect(await completeOrderJob(body, retries)).toBeUndefined();
    expect(retries.waits).toEqual([1000]);
    await expect(completeOrderJob(body, recordedRetries())).rejects.toMatchObject({ response: { status: 409 } });
    const state = await net.control<{ completedJobs: { id: string }[] }>("GET", "state");
    expect(state.completedJobs.filter((job) => job.id === order.id)).toHaveLength(1);
  });

  it("an upload that meets server errors is tried again and stores the file once", async () => {
    await takenOrder();
    await net.control("POST", "faults", { endpoint: UPLOAD_PATH, status: 500, times: 2 });
    const since = await net.mark();
    const retries = recordedRetries();
    const upload = await uploadFileToCdn(
      { file: new Blob(["[1]"], { type: "application/json" }), fileName: "r.json" },
      retries,
    );
    expect(await (await fetch(upload.url)).text()).toBe("[1]");
    expect(retries.waits).toEqual([1000, 2000]);
    const sent = (await net.records(since, "backend")).filter(
      (entry) => entry.method === "POST" && entry.path === UPLOAD_PATH,
    );
    expect(sent.map((entry) => entry.verdict.accepted)).toEqual([false, false, true]);
  });

  it("tells a passing fault from a lasting one by the request's real failure", async () => {
    const failureOf = (fault: Record<string, unknown>, timeout?: number) =>
      net
        .control("POST", "faults", { endpoint: "/v2/api/member/info", times: 1, ...fault })
        .then(() => requestClient.post("/v2/api/member/info", {}, timeout === undefined ? {} : { timeout }))
        .then(
          () => undefined,
          (error: unknown) => error,
        );
    expect(isPassingFault(await failureOf({ delay_ms: 1000 }, 100))).toBe(true);
    expect(isPassingFault(await failureOf({ drop: true }))).toBe(true);
    expect(isPassingFault(await failureOf({ status: 500 }))).toBe(true);
    expect(isPassingFault(await failureOf({ status: 504 }))).toBe(true);
    expect(isPassingFault(await failureOf({ status: 404 }))).toBe(false);
    expect(isPassingFault(await failureOf({ status: 429 }))).toBe(false);
    expect(isPassingFault(new Error("Network Error"))).toBe(false);
  });
});
