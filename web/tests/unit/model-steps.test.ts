import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { createJobStore } from "../../work/jobs/job-store.ts";
import { waitUntilImagesIdle } from "../../work/jobs/running-image.ts";
import type { ModelRecord } from "../../work/models/model-record.ts";
import {
  installModel,
  switchModelEnabled,
  uninstallModel,
  type ModelStepServices,
} from "../../work/models/model-steps.ts";
import { createModelStore } from "../../work/models/model-store.ts";
import { NOT_CHECKED, type RequirementCheck } from "../../work/models/requirement-check.ts";
import { deferred, settle } from "../support/deferred.ts";
import { jobOrder } from "../support/jobs.ts";
import { image, memoryStorage, modelRecord } from "../support/models.ts";

const check: RequirementCheck = {
  ...NOT_CHECKED,
  requiredRam: 512,
  requiredDiskSpace: 100,
};

/** The step services over real stores, with every outside effect written into one trail. */
function harness(models: ModelRecord[], answers: { installed?: Promise<boolean>; ask?: string } = {}) {
  const store = createModelStore(() => memoryStorage());
  store.getState().setAllModels(models);
  const jobs = createJobStore({ storage: undefined, now: () => new Date(0), startConsumer: () => {} });
  const trail: unknown[][] = [];
  const pull = deferred<null>();
  const removal = deferred<null>();
  const feedback = deferred<unknown>();
  const note =
    (...name: unknown[]) =>
    (...args: unknown[]) =>
      trail.push([...name, ...args]);
  const services: ModelStepServices = {
    models: store,
    docker: {
      isInstalled: () => {
        trail.push(["isInstalled"]);
        return answers.installed ?? Promise.resolve(true);
      },
      pullImage: (image, prevImage) => {
        trail.push(["pull", image, prevImage, store.getState().allModels[0]!.isDownloading]);
        return pull.promise;
      },
      removeImage: (image) => {
        trail.push(["remove", image]);
        return removal.promise;
      },
    },
    waitUntilImagesIdle: (references) => waitUntilImagesIdle(jobs, references),
    sendDownloadFeedback: (modelId) => {
      trail.push(["feedback", modelId]);
      return feedback.promise;
    },
    refreshModelList: note("refresh"),
    openInstallReport: (model, used) => {
      trail.push(["report", model.id, used]);
      return { succeeded: note("report succeeded"), failed: note("report failed") };
    },
    translate: (key, values) => (values === undefined ? key : `${key} ${JSON.stringify(values)}`),
    notify: { success: note("success"), error: note("error") },
    ask: (question) => {
      trail.push(["ask", question]);
      return Promise.resolve(answers.ask);
    },
    sendEvent: note("event"),
  };
  const callbacks = { onRemovingChange: note("removing"), onRemoved: note("removed") };
  return { services, store, jobs, trail, pull, removal, feedback, callbacks };
}

const IMAGE = "127.0.0.1:5000/kelu-test/object-detection:v2";
const OLD_IMAGE = "127.0.0.1:5000/kelu-test/object-detection:v1";
const installEvent = {
  action: "Install Model",
  category: "Model Manager",
  label: "Model m",
  nonInteraction: true,
  transport: "xhr",
};

const errorSpy = () => vi.spyOn(console, "error").mockImplementation(() => {});
let consoleError: ReturnType<typeof errorSpy>;
beforeEach(() => {
  consoleError = errorSpy();
});
afterEach(() => vi.restoreAllMocks());

describe("the install step", () => {
  it("pulls with progress, then reports, clears the flag, refreshes the list and says so, in that order", async () => {
    const { services, store, trail, pull } = harness([modelRecord("m", IMAGE)]);
    const running = installModel(services, "m", check);
    await settle();
    store.getState().updateDownloadInfo({ imageName: IMAGE, id: "aaaaaaaaaaaa", status: "Pull complete" });
    pull.resolve(null);
    await running;
    expect(trail).toEqual([
      ["isInstalled"],
      ["report", "m", check],
      ["event", installEvent],
      ["pull", IMAGE, null, true],
      ["feedback", "m"],
      ["refresh"],
      ["success", 'model.label.model_name_installed_successfully {"model_name":"Model m"}'],
      ["report succeeded"],
    ]);
    // Until the refresh lands, the finished pull shows as installing.
    expect(store.getState().allModels[0]).toMatchObject({
      isDownloading: false,
      downloadInfo: [{ status: "Pull complete" }],
    });
  });

  it("updates an out-of-date model with its previous image", async () => {
    const { services, trail, pull } = harness([
      modelRecord("m", IMAGE, { isOutOfDate: true, prevDockerName: OLD_IMAGE }),
    ]);
    const running = installModel(services, "m", check);
    pull.resolve(null);
    await running;
    expect(trail).toContainEqual(["pull", IMAGE, OLD_IMAGE, true]);
  });

  it("a failed pull says so, clears the download state and reports the native text; no refresh, no feedback", async () => {
    const { services, store, trail, pull } = harness([modelRecord("m", IMAGE)]);
    const running = installModel(services, "m", check);
    await settle();
    store.getState().updateDownloadInfo({ imageName: IMAGE, id: "aaaaaaaaaaaa", status: "Downloading" });
    pull.reject(`Error pulling image ${IMAGE}: connection reset`);
    await running;
    expect(trail.slice(4)).toEqual([
      ["error", 'model.label.model_name_installation_failed {"model_name":"Model m"}'],
      ["report failed", `Error pulling image ${IMAGE}: connection reset`],
    ]);
    expect(store.getState().allModels[0]).toMatchObject({ isDownloading: false, downloadInfo: [] });
    expect(consoleError).toHaveBeenCalledWith(
      "Error installing model",
      `Error pulling image ${IMAGE}: connection reset`,
    );
  });

  it("ends with a toast when Docker is not installed, before anything else", async () => {
    const { services, store, trail } = harness([modelRecord("m", IMAGE)], { installed: Promise.resolve(false) });
    const before = store.getState().allModels;
    await installModel(services, "m", check);
    expect(trail).toEqual([["isInstalled"], ["error", "diagnosis.label.docker_not_installed"]]);
    expect(store.getState().allModels).toBe(before);
  });

  it("goes on when the installation check itself fails", async () => {
    const { services, trail, pull } = harness([modelRecord("m", IMAGE)], { installed: Promise.reject("no answer") });
    const running = installModel(services, "m", check);
    pull.resolve(null);
    await running;
    expect(consoleError).toHaveBeenCalledWith("Error checking docker installation", "no answer");
    expect(trail.map(([name]) => name)).toContain("pull");
  });

  it("does nothing for an unknown model, and ignores a failed download report", async () => {
    const { services, trail, pull, feedback } = harness([modelRecord("m", IMAGE)]);
    await installModel(services, "unknown", check);
    expect(trail).toEqual([]);
    const running = installModel(services, "m", check);
    feedback.reject(new Error("backend down"));
    pull.resolve(null);
    await running;
    await settle();
    expect(trail.at(-1)).toEqual(["report succeeded"]);
  });

  it("waits for the running and the queued jobs of the model's old image before pulling", async () => {
    const { services, jobs, trail, pull } = harness([
      modelRecord("m", IMAGE, { isOutOfDate: true, prevDockerName: OLD_IMAGE }),
    ]);
    jobs.getState().addPendingJob(jobOrder("job-0", { image: "127.0.0.1:5000/other:v1" }));
    jobs.getState().addPendingJob(jobOrder("job-1", { image: OLD_IMAGE }));
    const running = installModel(services, "m", check);
    await settle();
    expect(trail.map(([name]) => name)).not.toContain("pull");
    jobs.getState().removePendingJob({ id: "job-0" });
    await settle();
    expect(trail.map(([name]) => name)).not.toContain("pull");
    jobs.getState().removePendingJob({ id: "job-1" });
    await settle();
    expect(trail.map(([name]) => name)).toContain("pull");
    pull.resolve(null);
    await running;
  });
});

describe("the uninstall step", () => {
  const installed = () => [modelRecord("m", IMAGE, { localImage: image("one", IMAGE) })];
  const question = {
    message: 'model.label.uninstall_model_name_description {"model_name":"Model m"}',
    buttons: [
      { id: "cancel", label: "model.label.cancel" },
      { id: "confirm", label: "model.label.confirm" },
    ],
  };
  const uninstallEvent = { ...installEvent, action: "Uninstall Model" };

  it.each([["cancel"], [undefined]])("answered %s: counted, nothing removed", async (answer) => {
    const { services, trail, callbacks } = harness(installed(), { ...(answer ? { ask: answer } : {}) });
    await uninstallModel(services, "m", callbacks);
    expect(trail).toEqual([
      ["event", uninstallEvent],
      ["ask", question],
    ]);
  });

  it("confirmed: removes the image, says so, then calls back; the mark is cleared at the end", async () => {
    const { services, store, trail, removal, callbacks } = harness(installed(), { ask: "confirm" });
    const before = store.getState().allModels;
    const running = uninstallModel(services, "m", callbacks);
    removal.resolve(null);
    await running;
    expect(trail.slice(2)).toEqual([
      ["removing", true],
      ["remove", IMAGE],
      ["success", 'model.label.model_name_uninstalled_successfully {"model_name":"Model m"}'],
      ["removed"],
      ["removing", false],
    ]);
    expect(store.getState().allModels).toBe(before);
  });

  it("a failed removal goes to the console only and frees the control", async () => {
    const { services, trail, removal, callbacks } = harness(installed(), { ask: "confirm" });
    const running = uninstallModel(services, "m", callbacks);
    removal.reject("Image not found");
    await running;
    expect(trail.slice(2)).toEqual([
      ["removing", true],
      ["remove", IMAGE],
      ["removing", false],
    ]);
    expect(consoleError).toHaveBeenCalledWith("Error uninstalling model", "Image not found");
  });

  it("waits for a running job of the model before removing its image", async () => {
    const { services, jobs, trail, removal, callbacks } = harness(installed(), { ask: "confirm" });
    jobs.getState().addPendingJob(jobOrder("job-1", { image: IMAGE }));
    const running = uninstallModel(services, "m", callbacks);
    await settle();
    expect(trail.at(-1)).toEqual(["removing", true]);
    jobs.getState().removePendingJob({ id: "job-1" });
    removal.resolve(null);
    await running;
    expect(trail.map(([name]) => name)).toContain("removed");
  });
});

describe("the enable switch", () => {
  const disableQuestion = {
    message: "model.label.disable_model_description",
    buttons: [
      { id: "cancel", label: "model.label.cancel" },
      { id: "confirm", label: "model.label.confirm" },
    ],
  };

  it.each<[string, boolean, boolean, string | undefined, boolean, boolean]>([
    ["on from off, at once", false, true, undefined, false, true],
    ["off, confirmed", true, false, "confirm", true, false],
    ["off, cancelled", true, false, "cancel", true, true],
    ["off, dismissed", true, false, undefined, true, true],
  ])("%s", async (_name, before, wanted, answer, asked, after) => {
    const { services, store, trail } = harness([modelRecord("m", IMAGE, { isEnabled: before })], {
      ...(answer ? { ask: answer } : {}),
    });
    await switchModelEnabled(services, "m", wanted);
    expect(trail).toEqual(asked ? [["ask", disableQuestion]] : []);
    expect(store.getState().allModels[0]!.isEnabled).toBe(after);
  });

  it("an unknown model stays unknown", async () => {
    const { services, store } = harness([modelRecord("m", IMAGE)]);
    const before = store.getState().allModels;
    await switchModelEnabled(services, "unknown", true);
    expect(store.getState().allModels).toEqual(before);
  });
});
