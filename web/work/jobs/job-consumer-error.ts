// The failure of one step of a job run, shown as "<message> (Code: <code>)".
import { getErrorMessage } from "../../core/http/error-message.ts";

export type JobConsumerErrorCode =
  | "RUN_CONTAINER_FAILED"
  | "DOWNLOAD_OUTPUT_FAILED"
  | "INVALID_OUTPUT_PATH"
  | "UPLOAD_FILE_TO_CDN_FAILED"
  | "NO_PAYLOAD_TO_COMPLETE"
  | "COMPLETE_JOB_FAILED"
  | "REMOVE_CONTAINER_FAILED";

export class JobConsumerError extends Error {
  override readonly name = "JobConsumerError";
  readonly isJobConsumerError = true;

  constructor(
    readonly code: JobConsumerErrorCode,
    message: string,
  ) {
    super(message);
  }
}

const STEP_TEXTS = {
  RUN_CONTAINER_FAILED: "Failed to run container",
  DOWNLOAD_OUTPUT_FAILED: "Failed to get result",
  UPLOAD_FILE_TO_CDN_FAILED: "Failed to upload result",
  COMPLETE_JOB_FAILED: "Failed to complete job",
  REMOVE_CONTAINER_FAILED: "Failed to remove container",
} as const;

export type StepFailureCode = keyof typeof STEP_TEXTS;

/** "<step text>: <cause>", the cause being the display text of the underlying failure. */
export function stepFailure(code: StepFailureCode, cause: unknown): JobConsumerError {
  return new JobConsumerError(code, `${STEP_TEXTS[code]}: ${getErrorMessage(cause)}`);
}
