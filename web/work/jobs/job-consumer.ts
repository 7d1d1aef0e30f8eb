// One run of one job order. States: taken (the current job starts at 10 %) → container running
// until its result line → result file fetched (30 → 40 %) and uploaded (40 → 50 %), or the inline
// result taken → completion reported (50 → 60 %) → reward credited and shown. Any failure of
// these steps is recorded on the current job, logged and reported, and ends the run. Every run
// then removes its container and pauses 3 s; a failed removal ends the run at once in its place.
import type { nativeCommands } from "../../core/bridge/native-commands.ts";
import { getErrorMessage } from "../../core/http/error-message.ts";
import type { ModelRecord } from "../models/model-record.ts";
import { JobConsumerError, stepFailure } from "./job-consumer-error.ts";
import type { JobCrashScope } from "./job-crash-report.ts";
import type { JobOrder } from "./job-order.ts";
import type { CompletionBody, UploadAnswer } from "./job-requests.ts";
import type { CurrentJob, JobStore } from "./job-store.ts";
import { resultFileName, type ResultFileName } from "./result-file.ts";
import { mentionsMissingImage, runnableModel } from "./runnable-model.ts";

export interface JobConsumerServices {
  jobs: { getState(): JobStore };
  models: { getState(): { getInstalledModels(): ModelRecord[] } };
  increaseMemberBalance(amount: number): void;
  docker: Pick<typeof nativeCommands.docker, "runContainer" | "downloadFromContainer" | "removeContainer">;
  uploadFileToCdn(upload: { file: Blob; fileName: string }): Promise<UploadAnswer>;
  /** The answer's record that carries the granted `reward`. */
  completeOrderJob(body: CompletionBody): Promise<unknown>;
  /** Has the model catalogue and the local images read again. */
  refreshModelList(): void;
  openCrashScope(): JobCrashScope;
  sleep(ms: number): Promise<void>;
  now(): Date;
}

/** The container's result line, read as JSON. */
export interface RunResult {
  output_path?: unknown;
  output?: unknown;
  [field: string]: unknown;
}

const SUCCESS_DISPLAY_DELAY_MS = 1000;
const PAUSE_AFTER_RUN_MS = 3000;

export class JobConsumer {
  containerName: string | undefined;
  containerInitialized = false;
  containerRemoved = false;
  private readonly crashScope: JobCrashScope;

  constructor(
    readonly job: JobOrder,
    private readonly services: JobConsumerServices,
  ) {
    this.crashScope = services.openCrashScope();
  }

  /** Resolves with the run result, or rejects with the run's failure. */
  async consume(): Promise<RunResult> {
    try {
      return await this.run();
    } finally {
      await this.removeContainerIfExists();
      await this.services.sleep(PAUSE_AFTER_RUN_MS);
    }
  }

  private async run(): Promise<RunResult> {
    const { id } = this.job;
    this.takeJob();
    this.crashScope.breadcrumb(`Started job ${id}`);
    this.crashScope.breadcrumb(`Running container for job ${id}`);
    try {
      const result = await this.runContainer();
      const body = await this.completionBody(result);
      this.crashScope.breadcrumb(`Completing job ${id}`);
      const reward = await this.completeJob(body);
      await this.showSuccessAnimation(reward ?? 0);
      this.jobs().addLog({
        message:
          reward === undefined
            ? `Job ${id} completed, no reward added to your balance`
            : `Job ${id} completed, ${reward} KELU added to your balance`,
        level: "success",
      });
      this.crashScope.clear();
      return result;
    } catch (failure) {
      const previousError = this.jobs().currentJob?.error;
      this.jobs().updateCurrentJob({ error: failure });
      this.jobs().addLog({ message: getErrorMessage(failure), level: "error" });
      this.handleError(failure, previousError, this.crashScope);
      throw failure;
    }
  }

  takeJob(): void {
    this.jobs().addLog({ message: `\nPerforming job ${this.job.id}`, level: "info" });
    this.jobs().initJob(startingJob(this.job, this.services.now()));
  }

  async runContainer(): Promise<RunResult> {
    const { image, env = [] } = this.job.dockerConfig;
    try {
      if (runnableModel(this.services.models.getState().getInstalledModels(), image) === undefined) {
        throw `The image ${image} belongs to no installed and enabled model`;
      }
      this.containerName = `zorvane-${this.job.id}`;
      this.containerInitialized = true;
      const answer = await this.services.docker.runContainer(image, this.containerName, env, this.disableGpu());
      return readRunResult(answer);
    } catch (error) {
      console.error("Error running container", getErrorMessage(error));
      throw stepFailure("RUN_CONTAINER_FAILED", error);
    }
  }

  /** True when the order's image is that of an installed model that needs no GPU memory. */
  disableGpu(): boolean {
    const model = this.services.models
      .getState()
      .getInstalledModels()
      .find((installed) => installed.dockerName === this.job.dockerConfig.image);
    // A model that declares no GPU at all needs no GPU memory either.
    return model !== undefined && (model.config.gpu?.vram?.total ?? 0) === 0;
  }

  private async completionBody(result: RunResult): Promise<CompletionBody> {
    const { id, payload } = this.job;
    const outputPath = result.output_path;
    if (typeof outputPath === "string" && outputPath !== "") {
      this.crashScope.breadcrumb(`Downloading output for job ${id}`);
      const bytes = await this.downloadOutput(outputPath);
      const file = this.generateFileName(outputPath);
      this.crashScope.breadcrumb(`Uploading file to CDN for job ${id}`);
      const upload = await this.uploadFileToCdn(bytes, file.name, file.mimeType);
      return { payload, resultUrl: upload.url };
    }
    if (result.output) return { id, payload: result.output };
    throw new JobConsumerError("NO_PAYLOAD_TO_COMPLETE", "No payload to complete");
  }

  async downloadOutput(outputPath: string): Promise<Uint8Array<ArrayBuffer>> {
    this.updateStatus("Extracting result", 30);
    try {
      return await this.services.docker.downloadFromContainer(this.containerName!, outputPath);
    } catch (error) {
      console.error("Error downloading output", getErrorMessage(error));
      throw stepFailure("DOWNLOAD_OUTPUT_FAILED", error);
    } finally {
      this.updateStatus("Extracting result", 40);
    }
  }

  generateFileName(outputPath: string): ResultFileName {
    const file = resultFileName(this.job.id, outputPath);
    if (file === undefined) throw new JobConsumerError("INVALID_OUTPUT_PATH", "Invalid output path");
    return file;
  }

  async uploadFileToCdn(bytes: Uint8Array<ArrayBuffer>, fileName: string, mimeType: string): Promise<UploadAnswer> {
    this.updateStatus("Uploading result", 40);
    try {
      // The backend's envelope may come without its `data`, or `data` without the `url`.
      const answer: UploadAnswer | undefined = await this.services.uploadFileToCdn({
        file: new Blob([bytes], { type: mimeType }),
        fileName,
      });
      if (typeof answer?.url !== "string" || answer.url === "") throw "The upload answer holds no url";
      return answer;
    } catch (error) {
      console.error("Error uploading result", getErrorMessage(error));
      throw stepFailure("UPLOAD_FILE_TO_CDN_FAILED", error);
    } finally {
      this.updateStatus("Uploading result", 50);
    }
  }

  /** The granted reward, credited to the balance; undefined when the answer carries no number. */
  async completeJob(body: CompletionBody): Promise<number | undefined> {
    this.updateStatus("Completing job", 50);
    try {
      const record = await this.services.completeOrderJob(body);
      const reward = (record as { reward?: unknown } | null | undefined)?.reward;
      if (typeof reward === "number") {
        this.services.increaseMemberBalance(reward);
        return reward;
      }
      this.jobs().addLog({
        message: `Invalid reward number from response: ${JSON.stringify(record) ?? "undefined"}`,
        level: "warning",
      });
      return undefined;
    } catch (error) {
      console.error("Error completing job", getErrorMessage(error));
      throw stepFailure("COMPLETE_JOB_FAILED", error);
    } finally {
      this.updateStatus("Completing job", 60);
    }
  }

  /** Also clears an error that a container line recorded during the run. */
  async showSuccessAnimation(reward: number): Promise<void> {
    await this.services.sleep(SUCCESS_DISPLAY_DELAY_MS);
    this.jobs().updateCurrentJob({ showSuccessAnimation: true, reward, error: null });
  }

  /** Reports the failure, or the container's own error line before it; never fails itself. */
  handleError(failure: unknown, previousError: unknown, scope: JobCrashScope): void {
    const { title, id, dockerConfig } = this.job;
    try {
      const message = previousError ? `[Unknown] ${messageOf(previousError)}` : messageOf(failure);
      if (mentionsMissingImage(message, dockerConfig.image)) this.services.refreshModelList();
      scope.reportFailure({ title, jobId: id, image: dockerConfig.image, env: dockerConfig.env ?? [], message });
    } catch (error) {
      console.error("Error reporting job failure", error);
    }
  }

  async removeContainerIfExists(): Promise<void> {
    if (!this.containerInitialized || this.containerRemoved || this.containerName === undefined) return;
    try {
      await this.services.docker.removeContainer(this.containerName);
      this.containerRemoved = true;
    } catch (error) {
      console.error("Error removing container", getErrorMessage(error));
      throw stepFailure("REMOVE_CONTAINER_FAILED", error);
    }
  }

  updateStatus(status: string, percentage: number): void {
    this.jobs().updateCurrentJob({ status, percentage });
  }

  private jobs(): JobStore {
    return this.services.jobs.getState();
  }
}

/** The current job as a run of `order` starts at `now`. */
export function startingJob({ id, reward }: Pick<JobOrder, "id" | "reward">, now: Date): CurrentJob {
  return {
    id,
    percentage: 10,
    status: "Starting docker container",
    containerPercentage: 0,
    showSuccessAnimation: false,
    error: null,
    reward,
    startTime: now.toISOString(),
  };
}

/** A text answer is read as JSON; anything but a JSON object fails with the cause "Unknown error". */
function readRunResult(answer: unknown): RunResult {
  const result: unknown = typeof answer === "string" ? JSON.parse(answer) : answer;
  if (typeof result !== "object" || result === null || Array.isArray(result)) {
    throw new Error("The result line is not a JSON object");
  }
  return result as RunResult;
}

function messageOf(error: unknown): string {
  return error instanceof Error ? error.message : String(error);
}
