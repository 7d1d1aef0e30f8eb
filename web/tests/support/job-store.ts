// A job store of its own for one test, whose clock moves 1 ms per reading, and current jobs.
import { createJobStore, type CurrentJob, type JobStoreOptions } from "../../work/jobs/job-store.ts";
import { memoryStorage } from "./models.ts";

export function testJobStore(options: Partial<Omit<JobStoreOptions, "now">> = {}) {
  let clock = Date.UTC(2025, 0, 1, 12, 0, 0, 5);
  return createJobStore({
    storage: memoryStorage(),
    startConsumer: () => {},
    ...options,
    now: () => new Date(clock++),
  });
}

export function currentJob(id: string, fields: Partial<CurrentJob> = {}): CurrentJob {
  return {
    id,
    percentage: 10,
    status: "Starting docker container",
    containerPercentage: 0,
    showSuccessAnimation: false,
    error: null,
    reward: 2,
    startTime: "2025-01-01T00:00:00.000Z",
    ...fields,
  };
}
