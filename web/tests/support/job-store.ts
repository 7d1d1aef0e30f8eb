// A job store of its own for one test, whose clock moves 1 ms per reading, and current jobs.
import { startingJob } from "../../work/jobs/job-consumer.ts";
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
  return { ...startingJob({ id, reward: 2 }, new Date(Date.UTC(2025, 0, 1))), ...fields };
}
