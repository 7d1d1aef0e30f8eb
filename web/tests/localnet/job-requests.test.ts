import { afterAll, beforeAll, beforeEach, describe, expect, it, vi } from "vitest";
import { getErrorMessage } from "../../core/http/error-message.ts";
import { useAppStore } from "../../core/store/app-store.ts";
import { completeOrderJob, uploadFileToCdn } from "../../work/jobs/job-requests.ts";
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
