import { QueryClientProvider } from "@tanstack/react-query";
import { Profiler } from "react";
import { createRoot, type Root } from "react-dom/client";
import { afterAll, afterEach, beforeAll, beforeEach, describe, expect, it, vi } from "vitest";
import { useAppStore } from "../../core/store/app-store.ts";
import { queryClient } from "../../core/store/query-client.ts";
import { useJobStore } from "../../work/jobs/job-store.ts";
import { pageJobRunLoop } from "../../work/jobs/page-job-consumer.ts";
import { useModelStore } from "../../work/models/model-store.ts";
import { MainPageContextProvider, useMainPageContext } from "../../work/loop/MainPageContext.tsx";
import { useWorkLoop } from "../../work/loop/useWorkLoop.ts";
import type { BridgeShim } from "../support/bridge-shim.ts";
import { DockerCommands, RESULT_BYTES } from "../support/docker-commands.ts";
import { Localnet, type RecordEntry } from "../support/localnet.ts";
import { image } from "../support/models.ts";
import { preparePage } from "../support/page-fixture.ts";
import { updateOffer } from "../support/update-offer.ts";

const DEFAULT_IMAGE = "127.0.0.1:5000/kelu-test/object-detection:v1";
const LIMIT = { timeout: 20_000 };

interface JobNode {
  models: string[] | null;
}
interface NetworkState {
  member: { balance: number };
  completedJobs: { id: string; form: string; resultUrl?: string; output?: unknown; reward: number }[];
  jobNodes: JobNode[];
  pollOrders: unknown[];
}

let net: Localnet;
let root: Root | undefined;
let docker: DockerCommands;
let shim: BridgeShim;

beforeAll(async () => {
  net = await Localnet.start();
});
afterAll(() => net?.stop());
beforeEach(async () => {
  vi.spyOn(console, "log").mockImplementation(() => {});
  vi.spyOn(console, "error").mockImplementation(() => {});
  localStorage.clear();
  queryClient.clear();
  useModelStore.getState().setAllModels([]);
  useJobStore.setState({ logs: [], pendingJobs: [], currentJob: null, isAutoRunningEnabled: true });
  docker = new DockerCommands();
  docker.images = [image("od", DEFAULT_IMAGE)];
  shim = await preparePage({ config: net.envConfig, signingKey: net.signingKey, commands: docker.handlers() });
  useAppStore.setState({ accessToken: await net.memberToken(), device: "device-1", appVersion: "0.2.1" });
});
afterEach(async () => {
  root?.unmount();
  root = undefined;
  docker.releaseRuns();
  await vi.waitFor(() => expect(pageJobRunLoop.isBusy).toBe(false), LIMIT);
  await vi.waitFor(async () => expect((await state()).jobNodes).toEqual([]), LIMIT);
  await net.control("POST", "faults", { clear: true });
  vi.restoreAllMocks();
});

function StatusLine() {
  const { dockerStatus, cloudComputingStatus } = useMainPageContext();
  return <p data-testid="status">{`${dockerStatus} ${cloudComputingStatus}`}</p>;
}

function MainPage() {
  const statuses = useWorkLoop();
  return (
    <MainPageContextProvider {...statuses}>
      <StatusLine />
    </MainPageContextProvider>
  );
}

/** Renders of the main page, counted as the commits it takes part in. */
let mainPageRenders = 0;

function mountMainPage(): void {
  const element = document.createElement("div");
  document.body.replaceChildren(element);
  root = createRoot(element);
  root.render(
    <QueryClientProvider client={queryClient}>
      <Profiler id="main-page" onRender={() => (mainPageRenders += 1)}>
        <MainPage />
      </Profiler>
    </QueryClientProvider>,
  );
}

const shownStatus = () => document.querySelector('[data-testid="status"]')?.textContent;
const state = () => net.control<NetworkState>("GET", "state");
const logMessages = () =>
  useJobStore
    .getState()
    .logs.map((entry) => entry.message)
    .reverse();
const postsTo = async (path: string, since: number): Promise<RecordEntry[]> =>
  (await net.records(since, "backend")).filter((entry) => entry.method === "POST" && entry.path === path);
const registrations = async (since: number) =>
  (await net.records(since, "job-socket")).filter((entry) => entry.method === "EVENT" && entry.path === "register");

/** Mounts the main page and waits until the node has announced its models on the job channel. */
async function mountAndRegister(): Promise<void> {
  mountMainPage();
  await vi.waitFor(
    async () => expect((await state()).jobNodes).toEqual([expect.objectContaining({ models: ["OBJECT_DETECTION"] })]),
    LIMIT,
  );
}

const runFinished = (id: string) =>
  vi.waitFor(() => {
    expect(useJobStore.getState().pendingJobs.map((order) => order.id)).not.toContain(id);
    expect(logMessages().some((message) => message.includes(id) && !message.includes("Performing"))).toBe(true);
    expect(pageJobRunLoop.isBusy).toBe(false);
  }, LIMIT);

describe("the work loop against the stand-in network", () => {
  it("starts Docker once, reports its status, and announces the installed models when work is possible", async () => {
    const since = await net.mark();
    await mountAndRegister();
    expect(shownStatus()).toBe("ready connected");
    expect(logMessages().slice(0, 3)).toEqual([
      "[Docker] Waiting for Docker to be ready...",
      "[Docker] [Docker] Configuring and starting Docker...",
      "[Docker] [Docker] Docker is running: true",
    ]);
    expect(logMessages()).toEqual(
      expect.arrayContaining([
        "[Docker] Docker is ready, ready to start jobs",
        "[WS] Connected to server",
        "[WS] Enabled 1 models: OBJECT_DETECTION",
      ]),
    );
    expect(shim.callsOf("docker_config_and_start")).toHaveLength(1);
    expect(shim.callsOf("docker_remove_all_zorvane_containers")).toHaveLength(1);
    const [register] = await registrations(since);
    expect(JSON.parse(register!.body!)).toEqual(['{"models":["OBJECT_DETECTION"]}']);
    const [handshake] = (await net.records(since, "job-socket")).filter((entry) => entry.method === "GET");
    expect(handshake!.headers).toEqual(
      expect.arrayContaining([
        ["my-platform", "windows"],
        ["identifier-for-vendor", ""],
        ["device-token", "device-1"],
        ["app-version", "0.2.1"],
      ]),
    );
  });

  it("announces again when the enabled models change, and only then", async () => {
    await mountAndRegister();
    const since = await net.mark();
    const models = useModelStore.getState();
    models.toggleModelEnabled("OBJECT_DETECTION_Yvm5HpozEH");
    await vi.waitFor(async () => expect(await registrations(since)).toHaveLength(1), LIMIT);
    expect(logMessages().at(-1)).toBe("[WS] Enabled 0 models: ");
    models.setIsDownloading(DEFAULT_IMAGE, true);
    models.toggleModelEnabled("OBJECT_DETECTION_Yvm5HpozEH");
    await vi.waitFor(async () => expect(await registrations(since)).toHaveLength(2), LIMIT);
    expect((await registrations(since)).map((entry) => JSON.parse(entry.body!))).toEqual([
      ['{"models":[]}'],
      ['{"models":["OBJECT_DETECTION"]}'],
    ]);
  });

  it("runs an order from the job channel: result file uploaded, job completed, reward credited, container removed", async () => {
    await mountAndRegister();
    const balanceBefore = useAppStore.getState().memberBalance;
    const since = await net.mark();
    const { order } = await net.control<{ order: { id: string; payload: string } }>("POST", "orders", {
      order: { reward: 2 },
    });
    await runFinished(order.id);

    const [upload] = await postsTo("/api/v5/model/upload", since);
    expect(upload!.verdict).toMatchObject({ accepted: true });
    expect(upload!.form).toMatchObject({
      files: [{ field: "file", name: `${order.id}-result.png`, type: "image/png", size: RESULT_BYTES.length }],
    });
    const [completion] = await postsTo("/api/v6/prompt-app/complete-job", since);
    expect(completion!.verdict).toMatchObject({ accepted: true });
    const body = JSON.parse(completion!.body!);
    expect(body).toMatchObject({
      payload: order.payload,
      resultUrl: expect.stringContaining(`${order.id}-result.png`),
    });
    expect(Object.keys(body).slice(0, 2)).toEqual(["payload", "resultUrl"]);

    const stored = await fetch(body.resultUrl);
    expect([...new Uint8Array(await stored.arrayBuffer())]).toEqual(RESULT_BYTES);
    expect((await state()).completedJobs).toContainEqual(
      expect.objectContaining({ id: order.id, form: "result-file", reward: 2 }),
    );
    expect(useAppStore.getState().memberBalance).toBe(balanceBefore + 2);
    expect(useJobStore.getState().currentJob).toMatchObject({
      id: order.id,
      showSuccessAnimation: true,
      reward: 2,
      error: null,
    });
    expect(logMessages()).toEqual(
      expect.arrayContaining([
        `[WS] New job received: ${order.id}`,
        `Job ${order.id} completed, 2 KELU added to your balance`,
      ]),
    );
    expect(shim.callsOf("docker_run_container")[0]!.args).toEqual({
      image: DEFAULT_IMAGE,
      name: `zorvane-${order.id}`,
      env: [],
      disableGpu: true,
    });
    expect(docker.containers.size).toBe(0);
  });

  it("runs an order from the polling source with an inline result", async () => {
    await mountAndRegister();
    const since = await net.mark();
    const { order } = await net.control<{ order: { id: string; orderId: string } }>("POST", "poll-orders", {
      order: { dockerConfig: { env: ["RESULT=inline"] } },
    });
    await runFinished(order.id);

    const [start] = await postsTo("/api/v3/ai/start-job", since);
    expect(JSON.parse(start!.body!)).toMatchObject({ auto: true });
    const [completion] = await postsTo("/api/v3/ai/complete-job", since);
    expect(completion!.verdict).toMatchObject({ accepted: true });
    expect(JSON.parse(completion!.body!)).toMatchObject({ id: order.id, payload: { boxes: [[1, 2, 3, 4]] } });
    expect((await state()).completedJobs).toContainEqual(expect.objectContaining({ id: order.id, form: "inline" }));
    expect(docker.containers.size).toBe(0);
    // While the polled job was queued no further start-job request was sent.
    const starts = await postsTo("/api/v3/ai/start-job", since);
    const queuedAt = Date.parse(start!.at);
    const finishedAt = Date.parse((await postsTo("/api/v3/ai/complete-job", since))[0]!.at);
    expect(starts.filter((entry) => Date.parse(entry.at) > queuedAt && Date.parse(entry.at) < finishedAt)).toEqual([]);
  });

  it("asks for jobs it does not get without rendering the main page again", async () => {
    await mountAndRegister();
    const failures = () => logMessages().filter((message) => message.startsWith("Error starting AI job")).length;
    await vi.waitFor(() => expect(failures()).toBeGreaterThan(0), LIMIT);
    const rendered = mainPageRenders;
    const failed = failures();
    await vi.waitFor(() => expect(failures()).toBeGreaterThan(failed), LIMIT);
    expect(mainPageRenders).toBe(rendered);
  });

  it("refuses an order for an image of no installed model and sends no container command for it", async () => {
    await mountAndRegister();
    const { order } = await net.control<{ order: { id: string } }>("POST", "orders", {
      order: { dockerConfig: { image: "127.0.0.1:5000/kelu-test/unknown:v1" } },
    });
    await runFinished(order.id);
    expect(logMessages()).toContain(
      "Failed to run container: The image 127.0.0.1:5000/kelu-test/unknown:v1 belongs to no installed and enabled model (Code: RUN_CONTAINER_FAILED)",
    );
    expect(shim.callsOf("docker_run_container")).toEqual([]);
    expect((await state()).completedJobs.map((job) => job.id)).not.toContain(order.id);
  });

  it("fails an order whose container prints no result line, and removes its container", async () => {
    await mountAndRegister();
    const { order } = await net.control<{ order: { id: string } }>("POST", "orders", {
      order: { dockerConfig: { env: ["RESULT=none"] } },
    });
    await runFinished(order.id);
    expect(logMessages()).toContain(
      "Failed to run container: No output found, did Docker run successfully? (Code: RUN_CONTAINER_FAILED)",
    );
    expect(useJobStore.getState().currentJob).toMatchObject({
      id: order.id,
      percentage: 10,
      status: "Detecting objects",
    });
    expect(shim.callsOf("docker_remove_container").map((call) => call.args)).toEqual([
      { container: `zorvane-${order.id}` },
    ]);
    expect(docker.containers.size).toBe(0);
  });

  it("queues channel orders given as JSON text, and refuses invalid and duplicate ones", async () => {
    await mountAndRegister();
    docker.holdRuns();
    const { order } = await net.control<{ order: { id: string } }>("POST", "orders", { as_text: true });
    const orderId = typeof order === "string" ? (JSON.parse(order) as { id: string }).id : order.id;
    await vi.waitFor(() => expect(logMessages()).toContain(`[WS] New job received: ${orderId}`), LIMIT);
    // The consumer started before the channel logged the order.
    const lines = logMessages();
    expect(lines.indexOf(`\nPerforming job ${orderId}`)).toBeLessThan(
      lines.indexOf(`[WS] New job received: ${orderId}`),
    );

    await net.control("POST", "orders", { order: { id: orderId } });
    await net.control("POST", "orders", { order: { reward: "2" } });
    await net.control("POST", "orders", { order: { id: "../etc" } });
    await net.control("POST", "orders", { raw: "not json" });
    await vi.waitFor(
      () => expect(logMessages().filter((line) => line.startsWith("[WS] Invalid job data: "))).toHaveLength(4),
      LIMIT,
    );
    const refused = logMessages().filter((line) => line.startsWith("[WS] Invalid job data: "));
    expect(refused[0]).toBe(`[WS] Invalid job data: Job ${orderId} is already in the queue`);
    expect(refused[1]).toBe("[WS] Invalid job data: \nInvalid input: expected number, received string reward");
    expect(refused[2]).toMatch(/^\[WS\] Invalid job data: \n.+ id$/);
    expect(refused[3]).toMatch(/^\[WS\] Invalid job data: .*JSON/);
    expect(useJobStore.getState().pendingJobs.map((queued) => queued.id)).toEqual([orderId]);
    docker.releaseRuns();
  });

  it("disconnects the channel when auto-run is switched off and reconnects and announces again when on", async () => {
    await mountAndRegister();
    useJobStore.getState().setIsAutoRunningEnabled(false);
    await vi.waitFor(() => expect(shownStatus()).toBe("ready disconnected"), LIMIT);
    expect(logMessages().at(-1)).toBe("[WS] Disconnected from server");
    await vi.waitFor(async () => expect((await state()).jobNodes).toEqual([]), LIMIT);

    const since = await net.mark();
    useJobStore.getState().setIsAutoRunningEnabled(true);
    await vi.waitFor(async () => expect(await registrations(since)).toHaveLength(1), LIMIT);
    expect(shownStatus()).toBe("ready connected");
  });

  it("replaces the channel when the application version changes", async () => {
    await mountAndRegister();
    const since = await net.mark();
    useAppStore.setState({ appVersion: "0.2.2" });
    await vi.waitFor(async () => expect(await registrations(since)).toHaveLength(1), LIMIT);
    const handshakes = (await net.records(since, "job-socket")).filter((entry) => entry.method === "GET");
    expect(handshakes[0]!.headers).toContainEqual(["app-version", "0.2.2"]);
    expect((await state()).jobNodes).toHaveLength(1);
  });

  it("Docker going away and back: the channel follows, and the clean-up waits for the running job", async () => {
    await mountAndRegister();
    docker.holdRuns();
    const { order } = await net.control<{ order: { id: string } }>("POST", "orders", {});
    await vi.waitFor(() => expect(docker.containers.has(`zorvane-${order.id}`)).toBe(true), LIMIT);

    docker.running = false;
    await vi.waitFor(() => expect(shownStatus()).toBe("error disconnected"), LIMIT);
    docker.running = true;
    await vi.waitFor(() => expect(shownStatus()).toBe("ready connected"), LIMIT);
    expect(logMessages().filter((line) => line.startsWith("[Docker] Docker is"))).toEqual([
      "[Docker] Docker is ready, ready to start jobs",
      "[Docker] Docker is not ready",
      "[Docker] Docker is ready, ready to start jobs",
    ]);
    // The clean-up of the second turn to ready waits while the job's container runs.
    expect(shim.callsOf("docker_remove_all_zorvane_containers")).toHaveLength(1);
    docker.releaseRuns();
    await runFinished(order.id);
    await vi.waitFor(() => expect(shim.callsOf("docker_remove_all_zorvane_containers")).toHaveLength(2), LIMIT);
    expect((await state()).completedJobs.map((job) => job.id)).toContain(order.id);
  });

  it("stops working while an update waits to be installed", async () => {
    await mountAndRegister();
    useAppStore.setState({ hasPendingUpdateInstall: updateOffer("0.2.2") });
    await vi.waitFor(() => expect(shownStatus()).toBe("ready disconnected"), LIMIT);
    expect(logMessages()).toContain("[WS] Disconnecting socket, stop receiving new orders to prepare for update");
    useAppStore.setState({ hasPendingUpdateInstall: null });
    await vi.waitFor(() => expect(shownStatus()).toBe("ready connected"), LIMIT);
  });

  it("removes its callback and connection when the main page goes away", async () => {
    await mountAndRegister();
    expect(window.handleDockerLogs).toBeTypeOf("function");
    root!.unmount();
    root = undefined;
    expect(window.handleDockerLogs).toBeUndefined();
    await vi.waitFor(async () => expect((await state()).jobNodes).toEqual([]), LIMIT);
    const pings = shim.callsOf("docker_ping").length;
    await new Promise((resolve) => setTimeout(resolve, 3500));
    expect(shim.callsOf("docker_ping")).toHaveLength(pings);
  });
});
