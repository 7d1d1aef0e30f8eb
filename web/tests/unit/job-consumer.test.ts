import type { ErrorEvent } from "@sentry/react";
import { afterEach, beforeAll, beforeEach, describe, expect, it, vi } from "vitest";
import { JobConsumer, type JobConsumerServices } from "../../work/jobs/job-consumer.ts";
import { openJobCrashScope } from "../../work/jobs/job-crash-report.ts";
import type { JobOrder } from "../../work/jobs/job-order.ts";
import type { CompletionBody, UploadAnswer } from "../../work/jobs/job-requests.ts";
import { createJobRunLoop } from "../../work/jobs/job-run-loop.ts";
import type { CurrentJob } from "../../work/jobs/job-store.ts";
import { createModelStore } from "../../work/models/model-store.ts";
import { handleDockerLogs } from "../../work/loop/container-log.ts";
import { recordCrashReports } from "../support/crash-reports.ts";
import { deferred } from "../support/deferred.ts";
import { answered } from "../support/http.ts";
import { testJobStore } from "../support/job-store.ts";
import { jobOrder } from "../support/jobs.ts";
import { image, memoryStorage, modelRecord } from "../support/models.ts";

const IMAGE = "127.0.0.1:5000/kelu-test/object-detection:v1";
const FILE_BYTES = Uint8Array.from([1, 2, 3, 250]);

interface Fixture {
  /** What `docker_run_container` answers, rejects with, or does while it runs. */
  run?: (name: string) => Promise<unknown>;
  download?: () => Promise<Uint8Array<ArrayBuffer>>;
  /** The upload's answer: the envelope's `data`, which the backend may leave out. */
  upload?: () => Promise<unknown>;
  complete?: (body: CompletionBody) => Promise<unknown>;
  remove?: () => Promise<null>;
  models?: ReturnType<typeof modelRecord>[];
}

/** A model's requirements without the `gpu` member, as some catalogue items come. */
function withoutGpu(): ReturnType<typeof modelRecord>["config"] {
  const { gpu: _gpu, ...config } = modelRecord("OD", IMAGE).config;
  return config;
}

const installed = (fields: Partial<ReturnType<typeof modelRecord>> = {}) =>
  modelRecord("OD", IMAGE, { localImage: image("one", IMAGE), ...fields });

function consumer(fixture: Fixture = {}) {
  const jobs = testJobStore({ startConsumer: () => void loop.checkAndDoJob() });
  const models = createModelStore(() => memoryStorage());
  models.getState().setAllModels(fixture.models ?? [installed()]);
  const balance: number[] = [];
  const sleeps: number[] = [];
  const refreshes: number[] = [];
  const uploads: { file: Blob; fileName: string }[] = [];
  const completions: CompletionBody[] = [];
  const steps: Pick<CurrentJob, "status" | "percentage">[] = [];
  jobs.subscribe(({ currentJob }, previous) => {
    if (currentJob === null || currentJob === previous.currentJob) return;
    const last = steps.at(-1);
    if (last?.status !== currentJob.status || last.percentage !== currentJob.percentage) {
      steps.push({ status: currentJob.status, percentage: currentJob.percentage });
    }
  });
  const docker = {
    runContainer: vi.fn((_image: string, name: string, _env: string[], _disableGpu: boolean) =>
      (fixture.run ?? (async () => '{"status":"success","output_path":"/out/result.png"}'))(name),
    ),
    downloadFromContainer: vi.fn((_container: string, _path: string) =>
      (fixture.download ?? (async () => FILE_BYTES))(),
    ),
    removeContainer: vi.fn((_container: string) => (fixture.remove ?? (async () => null))()),
  };
  const services: JobConsumerServices = {
    jobs,
    models,
    increaseMemberBalance: (amount) => balance.push(amount),
    docker: docker as unknown as JobConsumerServices["docker"],
    uploadFileToCdn: async (upload) => {
      uploads.push(upload);
      return (
        fixture.upload ?? (async () => ({ url: "http://127.0.0.1:9/files/result.png" }))
      )() as Promise<UploadAnswer>;
    },
    completeOrderJob: async (body) => {
      completions.push(body);
      return (fixture.complete ?? (async () => ({ reward: 2.5 })))(body);
    },
    refreshModelList: () => refreshes.push(Date.now()),
    openCrashScope: openJobCrashScope,
    sleep: async (ms) => {
      sleeps.push(ms);
    },
    now: () => new Date(Date.UTC(2025, 0, 2)),
  };
  const loop = createJobRunLoop(jobs, (order) => new JobConsumer(order, services).consume());
  const run = (order: JobOrder) => new JobConsumer(order, services).consume();
  return { jobs, models, docker, services, loop, run, balance, sleeps, refreshes, uploads, completions, steps };
}

const logLines = (jobs: ReturnType<typeof consumer>["jobs"]) =>
  jobs
    .getState()
    .logs.map(({ level, message }) => [level, message])
    .reverse();

let reports: ErrorEvent[];
beforeAll(() => {
  reports = recordCrashReports();
});
beforeEach(() => {
  vi.spyOn(console, "error").mockImplementation(() => {});
  vi.spyOn(console, "log").mockImplementation(() => {});
  reports.length = 0;
});
afterEach(() => vi.restoreAllMocks());

describe("a run with a result file", () => {
  it("runs the container, uploads the file, completes, credits and removes the container", async () => {
    const c = consumer();
    const order = jobOrder("job-1", { reward: 1.5 });
    await expect(c.run(order)).resolves.toEqual({ status: "success", output_path: "/out/result.png" });

    expect(c.docker.runContainer).toHaveBeenCalledWith(IMAGE, "zorvane-job-1", [], true);
    expect(c.docker.downloadFromContainer).toHaveBeenCalledWith("zorvane-job-1", "/out/result.png");
    expect(c.uploads).toHaveLength(1);
    expect(c.uploads[0]!.fileName).toBe("job-1-result.png");
    expect(c.uploads[0]!.file.type).toBe("image/png");
    expect(new Uint8Array(await c.uploads[0]!.file.arrayBuffer())).toEqual(FILE_BYTES);
    expect(c.completions).toEqual([{ payload: order.payload, resultUrl: "http://127.0.0.1:9/files/result.png" }]);
    expect(c.balance).toEqual([2.5]);
    expect(c.docker.removeContainer).toHaveBeenCalledWith("zorvane-job-1");
    expect(c.sleeps).toEqual([1000, 3000]);
    expect(c.steps).toEqual([
      { status: "Starting docker container", percentage: 10 },
      { status: "Extracting result", percentage: 30 },
      { status: "Extracting result", percentage: 40 },
      { status: "Uploading result", percentage: 40 },
      { status: "Uploading result", percentage: 50 },
      { status: "Completing job", percentage: 50 },
      { status: "Completing job", percentage: 60 },
    ]);
    expect(c.jobs.getState().currentJob).toEqual({
      id: "job-1",
      percentage: 60,
      status: "Completing job",
      containerPercentage: 0,
      showSuccessAnimation: true,
      error: null,
      reward: 2.5,
      startTime: "2025-01-02T00:00:00.000Z",
    });
    expect(logLines(c.jobs)).toEqual([
      ["info", "\nPerforming job job-1"],
      ["success", "Job job-1 completed, 2.5 KELU added to your balance"],
    ]);
    expect(reports).toEqual([]);
  });

  it("shows the container's own lines between its steps, and a success clears an error a line recorded", async () => {
    const c: ReturnType<typeof consumer> = consumer({
      run: async (name) => {
        for (const step of ["Creating", "Starting", "Attaching to"]) {
          handleDockerLogs({ status: "initializing", message: `${step} container ${name}` }, c.jobs);
        }
        handleDockerLogs({ status: "error", message: "retrying", error: "GPU busy" }, c.jobs);
        handleDockerLogs({ status: "running", progress: 50 }, c.jobs);
        return { status: "success", output: { boxes: [] } };
      },
    });
    await c.run(jobOrder("a"));
    expect(c.steps.map((step) => step.status)).toEqual([
      "Starting docker container",
      "Creating container zorvane-a",
      "Starting container zorvane-a",
      "Attaching to container zorvane-a",
      "retrying",
      "Completing job",
      "Completing job",
    ]);
    expect(c.completions).toEqual([{ id: "a", payload: { boxes: [] } }]);
    expect(c.jobs.getState().currentJob).toMatchObject({ percentage: 60, containerPercentage: 20, error: null });
  });
});

describe("the result line", () => {
  const NO_PAYLOAD = "No payload to complete (Code: NO_PAYLOAD_TO_COMPLETE)";
  const NOT_AN_OBJECT = "Failed to run container: Unknown error (Code: RUN_CONTAINER_FAILED)";
  it.each<[string, unknown, CompletionBody | undefined, string | undefined]>([
    ["an inline output", '{"status":"success","output":"cat"}', { id: "r", payload: "cat" }, undefined],
    ["an answer that is already an object", { status: "success", output: [1] }, { id: "r", payload: [1] }, undefined],
    [
      "both forms: the file wins",
      '{"status":"success","output_path":"/o/a.json","output":"ignored"}',
      { payload: "payload-r", resultUrl: "http://127.0.0.1:9/files/result.png" },
      undefined,
    ],
    ["an empty output_path and an output", '{"output_path":"","output":"x"}', { id: "r", payload: "x" }, undefined],
    ["an empty output", '{"status":"success","output":""}', undefined, NO_PAYLOAD],
    ["an output of 0", '{"output":0}', undefined, NO_PAYLOAD],
    ["an output of false", '{"output":false}', undefined, NO_PAYLOAD],
    ["a null output", '{"output":null}', undefined, NO_PAYLOAD],
    ["neither", '{"status":"success"}', undefined, NO_PAYLOAD],
    ["text that is not JSON", "status success output", undefined, NOT_AN_OBJECT],
    ["a JSON number", "42", undefined, NOT_AN_OBJECT],
    ["JSON null", "null", undefined, NOT_AN_OBJECT],
    ["a JSON list", '[{"output":"x"}]', undefined, NOT_AN_OBJECT],
  ])("%s", async (_name, answer, completion, failure) => {
    const c = consumer({ run: async () => answer });
    const outcome = c.run(jobOrder("r"));
    if (failure === undefined) await outcome;
    else await expect(outcome).rejects.toThrow();
    expect(c.completions).toEqual(completion === undefined ? [] : [completion]);
    const errors = c.jobs.getState().logs.filter((entry) => entry.level === "error");
    expect(errors.map((entry) => entry.message)).toEqual(failure === undefined ? [] : [failure]);
  });

  it.each<[string, string, string]>([
    ["/out/result.PNG", "r-result.PNG", "application/octet-stream"],
    ["json", "r-json", "application/json"],
    ["/out/a.tar.gz", "r-a.tar.gz", "application/gzip"],
    ["/data/clip.m4u", "r-clip.m4u", "video/vnd.mpegurl"],
    ["/data/README", "r-README", "application/octet-stream"],
    ["/data/.toString", "r-.toString", "application/octet-stream"],
  ])("uploads %s as %s typed %s", async (outputPath, fileName, type) => {
    const c = consumer({ run: async () => ({ output_path: outputPath }) });
    await c.run(jobOrder("r"));
    expect(c.uploads.map((upload) => [upload.fileName, upload.file.type])).toEqual([[fileName, type]]);
  });
});

describe("a failed step", () => {
  it.each<[string, Fixture, Pick<CurrentJob, "status" | "percentage">, string]>([
    [
      "the container start",
      { run: async () => Promise.reject("Failed to create container: Docker responded with status code 500") },
      { status: "Starting docker container", percentage: 10 },
      "Failed to run container: Failed to create container: Docker responded with status code 500 (Code: RUN_CONTAINER_FAILED)",
    ],
    [
      "a container without a result line",
      { run: async () => Promise.reject("No output found, did Docker run successfully?") },
      { status: "Starting docker container", percentage: 10 },
      "Failed to run container: No output found, did Docker run successfully? (Code: RUN_CONTAINER_FAILED)",
    ],
    [
      "the download",
      { download: async () => Promise.reject("Empty TAR file.") },
      { status: "Extracting result", percentage: 40 },
      "Failed to get result: Empty TAR file. (Code: DOWNLOAD_OUTPUT_FAILED)",
    ],
    [
      "an output path ending in a slash",
      { run: async () => ({ output_path: "/out/" }) },
      { status: "Extracting result", percentage: 40 },
      "Invalid output path (Code: INVALID_OUTPUT_PATH)",
    ],
    [
      "the upload",
      { upload: async () => Promise.reject(answered(413, "")) },
      { status: "Uploading result", percentage: 50 },
      "Failed to upload result: Payload Too Large (Code: UPLOAD_FILE_TO_CDN_FAILED)",
    ],
    [
      "an upload answer without its data",
      { upload: async () => undefined },
      { status: "Uploading result", percentage: 50 },
      "Failed to upload result: The upload answer holds no url (Code: UPLOAD_FILE_TO_CDN_FAILED)",
    ],
    [
      "an upload answer without a url",
      { upload: async () => ({ path: "/files/result.png" }) },
      { status: "Uploading result", percentage: 50 },
      "Failed to upload result: The upload answer holds no url (Code: UPLOAD_FILE_TO_CDN_FAILED)",
    ],
    [
      "the completion",
      { complete: async () => Promise.reject(answered(500, "")) },
      { status: "Completing job", percentage: 60 },
      "Failed to complete job: Internal Server Error (Code: COMPLETE_JOB_FAILED)",
    ],
  ])("%s: recorded on the job, logged, reported, and the container still removed", async (_name, fixture, at, text) => {
    const c = consumer(fixture);
    const failure = await c.run(jobOrder("f", { env: ["API_TOKEN=s3cret", "MODE=fast"] })).catch((error) => error);
    expect(failure).toMatchObject({ name: "JobConsumerError", isJobConsumerError: true });
    expect(c.jobs.getState().currentJob).toMatchObject({ ...at, error: failure, showSuccessAnimation: false });
    expect(logLines(c.jobs).at(-1)).toEqual(["error", text]);
    expect(c.docker.removeContainer).toHaveBeenCalledWith("zorvane-f");
    expect(c.sleeps).toEqual([3000]);
    expect(c.balance).toEqual([]);
    if (at.status !== "Completing job") expect(c.completions).toEqual([]);

    const message = text.replace(/ \(Code: \w+\)$/, "");
    expect(reports).toHaveLength(1);
    expect(reports[0]).toMatchObject({
      level: "error",
      message,
      tags: { name: "Job f", dockerImage: IMAGE, type: "job_failure" },
      extra: { title: "Job f", jobId: "f", dockerImage: IMAGE, dockerEnv: ["API_TOKEN", "MODE"], error: message },
      fingerprint: ["job_failure", IMAGE, message],
      exception: { values: [{ type: `Run ${IMAGE} failed`, value: message }] },
    });
    expect(JSON.stringify(reports[0])).not.toContain("s3cret");
    expect(reports[0]!.breadcrumbs!.map((crumb) => crumb.message)).toEqual(
      expect.arrayContaining(["Started job f", "Running container for job f"]),
    );
  });

  it("a completion without a numeric reward credits nothing and claims nothing", async () => {
    const c = consumer({ complete: async () => ({ reward: "2.5" }) });
    await c.run(jobOrder("w"));
    expect(c.balance).toEqual([]);
    expect(logLines(c.jobs)).toEqual([
      ["info", "\nPerforming job w"],
      ["warning", 'Invalid reward number from response: {"reward":"2.5"}'],
      ["success", "Job w completed, no reward added to your balance"],
    ]);
    expect(c.jobs.getState().currentJob).toMatchObject({ showSuccessAnimation: true, reward: 0 });
  });

  it.each<[string, unknown, string]>([
    [
      "an error line with its error",
      { status: "error", message: "Model failed", error: "CUDA out of memory" },
      "[Unknown] CUDA out of memory",
    ],
    ["an error line without one", { status: "error", message: "Model failed" }, "[Unknown] Model failed"],
  ])("after %s, the report names the container's error", async (_name, line, message) => {
    const c: ReturnType<typeof consumer> = consumer({
      run: async () => {
        handleDockerLogs(line, c.jobs);
        throw "No output found, did Docker run successfully?";
      },
    });
    await c.run(jobOrder("e")).catch(() => {});
    expect(reports.map((report) => report.message)).toEqual([message]);
  });

  it("a later line with another status clears the container's error from the report", async () => {
    const c: ReturnType<typeof consumer> = consumer({
      run: async () => {
        handleDockerLogs({ status: "error", message: "Model failed" }, c.jobs);
        handleDockerLogs({ status: "running", message: "Recovered" }, c.jobs);
        throw "No output found, did Docker run successfully?";
      },
    });
    await c.run(jobOrder("e")).catch(() => {});
    expect(reports.map((report) => report.message)).toEqual([
      "Failed to run container: No output found, did Docker run successfully?",
    ]);
  });

  it.each<[string, string, boolean]>([
    ["the order's image", IMAGE, true],
    ["the engine's :latest form of an untagged image", "reg/untagged", true],
    ["another image of the same name's prefix", IMAGE.replace("object-detection", "object-detection-2"), false],
  ])("a missing image named as %s refreshes the model list", async (_name, named, refreshed) => {
    const untagged = named === "reg/untagged";
    const image_ = untagged ? "reg/untagged" : IMAGE;
    const c = consumer({
      models: [installed({ dockerName: image_, localImage: image("u", untagged ? "reg/untagged:latest" : IMAGE) })],
      run: async () =>
        Promise.reject(`Failed to create container: No such image: ${untagged ? `${named}:latest` : named}`),
      remove: async () => Promise.reject(`Failed to remove container zorvane-m: No such container: zorvane-m`),
    });
    const failure = await c.run(jobOrder("m", { image: image_ })).catch((error) => error);
    expect(c.refreshes).toHaveLength(refreshed ? 1 : 0);
    // The removal of the container that never existed takes the run's place and skips the pause.
    expect(failure).toMatchObject({ code: "REMOVE_CONTAINER_FAILED" });
    expect(c.sleeps).toEqual([]);
  });
});

describe("the image of an order", () => {
  it.each<[string, ReturnType<typeof modelRecord>[], string, boolean | undefined]>([
    ["an installed model's reference, needing no GPU", [installed()], IMAGE, true],
    [
      "an installed model's reference, needing GPU memory",
      [installed({ config: { ...installed().config, gpu: { vram: { total: 4096 } } } })],
      IMAGE,
      false,
    ],
    [
      "a tag of an out-of-date model's local image",
      [installed({ dockerName: IMAGE.replace(":v1", ":v2"), isOutOfDate: true })],
      IMAGE,
      false,
    ],
    ["an installed model's reference, declaring no GPU", [installed({ config: withoutGpu() })], IMAGE, true],
    ["no model's image", [installed()], "127.0.0.1:5000/other:v1", undefined],
    ["a model not installed", [modelRecord("OD", IMAGE)], IMAGE, undefined],
    ["a model switched off", [installed({ isEnabled: false })], IMAGE, undefined],
    ["a discontinued model", [installed({ isDiscontinued: true })], IMAGE, undefined],
  ])("%s", async (_name, models, orderImage, disableGpu) => {
    const c = consumer({ models, run: async () => ({ output: "ok" }) });
    const outcome = await c.run(jobOrder("i", { image: orderImage })).catch((error) => error);
    if (disableGpu === undefined) {
      expect(c.docker.runContainer).not.toHaveBeenCalled();
      expect(c.docker.removeContainer).not.toHaveBeenCalled();
      expect(outcome).toMatchObject({
        code: "RUN_CONTAINER_FAILED",
        message: `Failed to run container: The image ${orderImage} belongs to no installed and enabled model`,
      });
    } else {
      expect(c.docker.runContainer).toHaveBeenCalledWith(orderImage, "zorvane-i", [], disableGpu);
    }
  });

  it("passes the order's environment unchanged", async () => {
    const c = consumer({ run: async () => ({ output: "ok" }) });
    await c.run(jobOrder("v", { env: ["A=1", "B=two=2"] }));
    expect(c.docker.runContainer).toHaveBeenCalledWith(IMAGE, "zorvane-v", ["A=1", "B=two=2"], true);
  });
});

describe("the run loop", () => {
  it("runs queued orders one at a time in arrival order, each after the previous one's closing steps", async () => {
    const runs: ReturnType<typeof deferred<unknown>>[] = [];
    const c = consumer({
      run: () => {
        runs.push(deferred());
        return runs.at(-1)!.promise;
      },
    });
    c.jobs.getState().addPendingJob(jobOrder("a"));
    c.jobs.getState().addPendingJob(jobOrder("b"));
    c.jobs.getState().addPendingJob(jobOrder("c"));
    expect(c.loop.isBusy).toBe(true);
    await vi.waitFor(() => expect(runs).toHaveLength(1));
    runs[0]!.resolve({ output: "a" });
    await vi.waitFor(() => expect(runs).toHaveLength(2));
    expect(c.jobs.getState().pendingJobs.map((order) => order.id)).toEqual(["b", "c"]);
    runs[1]!.reject("No output found, did Docker run successfully?");
    await vi.waitFor(() => expect(runs).toHaveLength(3));
    runs[2]!.resolve({ output: "c" });
    await vi.waitFor(() => expect(c.loop.isBusy).toBe(false));
    expect(c.docker.runContainer.mock.calls.map((call) => call[1])).toEqual(["zorvane-a", "zorvane-b", "zorvane-c"]);
    expect(c.docker.removeContainer.mock.calls.map((call) => call[0])).toEqual(["zorvane-a", "zorvane-b", "zorvane-c"]);
    expect(c.jobs.getState().pendingJobs).toEqual([]);
  });

  it("auto-run switched off mid-run: the run is credited, then the queued orders and the current job are dropped", async () => {
    const run = deferred<unknown>();
    const c = consumer({ run: () => run.promise });
    c.jobs.getState().addPendingJob(jobOrder("a"));
    c.jobs.getState().addPendingJob(jobOrder("b"));
    c.jobs.getState().addPendingJob(jobOrder("c"));
    c.jobs.getState().setIsAutoRunningEnabled(false);
    run.resolve({ output: "a" });
    await vi.waitFor(() => expect(c.loop.isBusy).toBe(false));
    expect(c.balance).toEqual([2.5]);
    expect(c.docker.runContainer).toHaveBeenCalledOnce();
    expect(c.jobs.getState()).toMatchObject({ pendingJobs: [], currentJob: null });
  });

  it("with nothing more queued the finished job stays shown after auto-run is switched off", async () => {
    const run = deferred<unknown>();
    const c = consumer({ run: () => run.promise });
    c.jobs.getState().addPendingJob(jobOrder("a"));
    c.jobs.getState().setIsAutoRunningEnabled(false);
    run.resolve({ output: "a" });
    await vi.waitFor(() => expect(c.loop.isBusy).toBe(false));
    expect(c.jobs.getState().currentJob).toMatchObject({ id: "a", showSuccessAnimation: true });
  });

  it("is never left busy, not even by a failure outside the steps", async () => {
    const c = consumer();
    c.services.openCrashScope = () => {
      throw new Error("crash reports broke");
    };
    c.jobs.getState().addPendingJob(jobOrder("a"));
    await vi.waitFor(() => expect(c.loop.isBusy).toBe(false));
    expect(c.jobs.getState().pendingJobs).toEqual([]);
    expect(console.error).toHaveBeenCalledWith("Error consuming job", "Unknown error");

    c.services.openCrashScope = openJobCrashScope;
    c.jobs.getState().addPendingJob(jobOrder("b"));
    await vi.waitFor(() => expect(c.balance).toEqual([2.5]));
  });
});
