// The polling job source: every 5 s, while work is possible, the queue is empty (the running
// order is still in it) and the default model is usable, it asks the backend for a job and
// queues it. Its timer is replaced whenever those inputs change. At most one request is in
// flight; an order that arrives after its timer was replaced is still queued, never dropped,
// while a failure that late is dropped without a line.
import { getErrorMessage } from "../../core/http/error-message.ts";
import type { JobOrder } from "../jobs/job-order.ts";
import type { JobStore } from "../jobs/job-store.ts";
import type { IntervalClock } from "./docker-status.ts";

export const POLLING_INTERVAL_MS = 5000;

export interface PollingConditions {
  canWork: boolean;
  defaultModelUsable: boolean;
}

export interface PollingSourceDeps {
  startAIJob(): Promise<JobOrder>;
  jobs: { getState(): JobStore };
  clock: IntervalClock;
}

export interface PollingSource {
  /** Replaces the timer; the first tick comes 5 s from now. */
  restart(conditions: PollingConditions): void;
  stop(): void;
}

export function createPollingSource({ startAIJob, jobs, clock }: PollingSourceDeps): PollingSource {
  let timer: unknown;
  let generation = 0;
  let inFlight = false;

  const report = (failure: unknown) => {
    jobs.getState().addLog({ message: `Error starting AI job: ${getErrorMessage(failure)}`, level: "error" });
    console.error("Error starting AI job", getErrorMessage(failure));
  };

  const tick = async (ofGeneration: number, { canWork, defaultModelUsable }: PollingConditions) => {
    if (inFlight || !canWork || !defaultModelUsable || jobs.getState().pendingJobs.length > 0) return;
    inFlight = true;
    let order: JobOrder;
    try {
      order = await startAIJob();
    } catch (failure) {
      if (ofGeneration === generation) report(failure);
      return;
    } finally {
      inFlight = false;
    }
    try {
      jobs.getState().addPendingJob(order);
    } catch (failure) {
      if (ofGeneration === generation) report(failure);
    }
  };

  const stop = () => {
    if (timer !== undefined) clock.clearInterval(timer);
    timer = undefined;
    generation++;
  };

  return {
    restart: (conditions) => {
      stop();
      const ofGeneration = generation;
      timer = clock.setInterval(() => void tick(ofGeneration, conditions), POLLING_INTERVAL_MS);
    },
    stop,
  };
}
