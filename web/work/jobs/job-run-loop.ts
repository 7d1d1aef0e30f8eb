// The run loop: runs the queued orders one at a time, in the order they were queued, until the
// queue is empty. An order stays queued while it runs. Meeting the auto-run switch off drops the
// orders still queued and the current job.
import { getErrorMessage } from "../../core/http/error-message.ts";
import type { JobOrder } from "./job-order.ts";
import type { JobStore } from "./job-store.ts";

export interface JobRunLoop {
  /** Starts the loop; returns at once while it runs. */
  checkAndDoJob(): Promise<void>;
  readonly isBusy: boolean;
}

export function createJobRunLoop(
  jobs: { getState(): JobStore },
  consume: (order: JobOrder) => Promise<unknown>,
): JobRunLoop {
  let isBusy = false;
  return {
    get isBusy() {
      return isBusy;
    },
    async checkAndDoJob() {
      if (isBusy) return;
      isBusy = true;
      try {
        for (;;) {
          const { pendingJobs, isAutoRunningEnabled, clearAllJobs, removePendingJob } = jobs.getState();
          const order = pendingJobs[0];
          if (order === undefined) return;
          if (!isAutoRunningEnabled) {
            clearAllJobs();
            return;
          }
          try {
            await consume(order);
          } catch (error) {
            console.error("Error consuming job", getErrorMessage(error));
          } finally {
            removePendingJob(order);
          }
        }
      } finally {
        isBusy = false;
      }
    },
  };
}
