// The backend requests that finish a job: the result file's upload and the two forms of the
// completion report. Both go through the one request client, whose time limit bounds them.
import { postForData } from "../../core/http/start-up-calls.ts";

export const UPLOAD_PATH = "/api/v5/model/upload";
export const COMPLETE_WITH_FILE_PATH = "/api/v6/prompt-app/complete-job";
export const COMPLETE_INLINE_PATH = "/api/v3/ai/complete-job";

export interface UploadAnswer {
  /** Where the stored file can be read. */
  url: string;
  [field: string]: unknown;
}

/** A multipart form with the one part "file". */
export function uploadFileToCdn({ file, fileName }: { file: Blob; fileName: string }): Promise<UploadAnswer> {
  const form = new FormData();
  form.append("file", file, fileName);
  return postForData<UploadAnswer>(UPLOAD_PATH, form);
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

/** The record of the answer that carries the granted `reward`. */
export async function completeOrderJob(body: CompletionBody): Promise<unknown> {
  if ("id" in body) return postForData<unknown>(COMPLETE_INLINE_PATH, { ...body });
  const data = await postForData<{ item?: unknown } | null>(COMPLETE_WITH_FILE_PATH, { ...body });
  return data?.item;
}
