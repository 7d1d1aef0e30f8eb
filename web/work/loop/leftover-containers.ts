// The clean-up of job containers left from earlier runs. It never runs while a job of this page
// runs (the running order is the first of the queue), so it cannot take that job's container.
import type { JobStore } from "../jobs/job-store.ts";

export interface QueueReader {
  getState(): Pick<JobStore, "pendingJobs">;
  subscribe(listener: (state: Pick<JobStore, "pendingJobs">) => void): () => void;
}

/** Calls `remove` now or once the queue is empty; returns the function that drops a call still waiting. */
export function removeLeftoversWhenIdle(jobs: QueueReader, remove: () => void): () => void {
  if (jobs.getState().pendingJobs.length === 0) {
    remove();
    return () => {};
  }
  const stop = jobs.subscribe((state) => {
    if (state.pendingJobs.length > 0) return;
    stop();
    remove();
  });
  return stop;
}
