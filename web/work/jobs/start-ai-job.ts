// The start-job request of the polling source: asks the backend for a job for this node.
import { MutationObserver, useQueryClient } from "@tanstack/react-query";
import { useState } from "react";
import { postForData } from "../../core/http/start-up-calls.ts";
import { fakeMongoObjectId, jobOrderSchema, type JobOrder } from "./job-order.ts";

export const START_JOB_PATH = "/api/v3/ai/start-job";

/** The backend's order with an `orderId` of the page's own; rejects with the request or validation failure. */
export async function startAIJob(): Promise<JobOrder> {
  const data = await postForData<unknown>(START_JOB_PATH, { auto: true });
  const isRecord = typeof data === "object" && data !== null && !Array.isArray(data);
  return jobOrderSchema.parseAsync(isRecord ? { ...data, orderId: fakeMongoObjectId() } : data);
}

/**
 * The start-job operation, a mutation of the query cache (not retried), as one function for the
 * component's life. The component that holds it is not rendered again as a run starts and settles.
 */
export function useStartAIJob(): () => Promise<JobOrder> {
  const client = useQueryClient();
  const [observer] = useState(() => new MutationObserver(client, { mutationFn: startAIJob }));
  return observer.mutate;
}
