// The backend requests that finish a job: the result file's upload and the two forms of the
// completion report. Both go through the one request client, whose time limit bounds each try;
// a try that meets a passing fault is made again after a wait (the order itself never is).
import { isAxiosError } from "axios";
import { retryPassingFaults, type RetryPlan } from "../../core/http/passing-fault.ts";
import { postForData } from "../../core/http/start-up-calls.ts";

export const UPLOAD_PATH = "/api/v5/model/upload";
export const COMPLETE_WITH_FILE_PATH = "/api/v6/prompt-app/complete-job";
export const COMPLETE_INLINE_PATH = "/api/v3/ai/complete-job";

/** Four tries, 1 s, 2 s and 4 s apart. */
export const JOB_REQUEST_RETRIES: RetryPlan = {
  attempts: 4,
  firstWaitMs: 1000,
  sleep: (ms) => new Promise((resolve) => setTimeout(resolve, ms)),
};

export interface UploadAnswer {
  /** Where the stored file can be read. */
  url: string;
  [field: string]: unknown;
}

/** A multipart form with the one part "file", built afresh for every try. */
export function uploadFileToCdn(
  { file, fileName }: { file: Blob; fileName: string },
  retries = JOB_REQUEST_RETRIES,
): Promise<UploadAnswer> {
  return retryPassingFaults(() => {
    const form = new FormData();
    form.append("file", file, fileName);
    return postForData<UploadAnswer>(UPLOAD_PATH, form);
  }, retries);
}

/** A job completed with an uploaded result file. */
export interface FileCompletion {
  payload: string;
  resultUrl: string;
}

/** A job completed with its result itself. */
export interface InlineCompletion {
  id: string;
  payload: unknown;
}

export type CompletionBody = FileCompletion | InlineCompletion;

/**
 * The record of the answer that carries the granted `reward`. A repeated try answered 409 finds
 * the job completed by an earlier try whose answer was lost: the job counts as done, with no
 * record (the reward it granted is not known here).
 */
export function completeOrderJob(body: CompletionBody, retries = JOB_REQUEST_RETRIES): Promise<unknown> {
  return retryPassingFaults(async (attempt) => {
    try {
      return await postCompletion(body);
    } catch (error) {
      if (attempt > 1 && isAxiosError(error) && error.response?.status === 409) return undefined;
      throw error;
    }
  }, retries);
}

async function postCompletion(body: CompletionBody): Promise<unknown> {
  if ("id" in body) return postForData<unknown>(COMPLETE_INLINE_PATH, { ...body });
  const data = await postForData<{ item?: unknown } | null>(COMPLETE_WITH_FILE_PATH, { ...body });
  return data?.item;
}
