// The report to the backend that a model was downloaded. Not retried; nobody reads the answer.
import { useMutation } from "@tanstack/react-query";
import { requestClient } from "../../core/http/request-client.ts";

export const DOWNLOAD_FEEDBACK_PATH = "/api/v5/prompt-app/update-download";

/** Resolves with the answer's body; without a model id it sends nothing. */
export async function sendDownloadFeedback(modelId: string | null | undefined): Promise<unknown> {
  if (!modelId) throw new Error("No modelId provided!");
  return (await requestClient.post<unknown>(DOWNLOAD_FEEDBACK_PATH, { modelId })).data;
}

export function useDownloadModelFeedback(modelId: string | null | undefined) {
  return useMutation({ mutationFn: () => sendDownloadFeedback(modelId) });
}
