// Waits for the jobs to leave the images of a model alone: the order running now (the first of
// the queue) and every order queued behind it.
import { repositoryOf } from "../models/image-reference.ts";
import type { JobStore } from "./job-store.ts";

export interface JobStoreReader {
  getState(): JobStore;
  subscribe(listener: (state: JobStore) => void): () => void;
}

/** Resolves at once, or when no running or queued order uses an image of these references' repositories. */
export function waitUntilImagesIdle(jobs: JobStoreReader, references: readonly string[]): Promise<void> {
  const repositories = new Set(references.map(repositoryOf));
  const busy = (state: JobStore) =>
    state.pendingJobs.some((order) => repositories.has(repositoryOf(order.dockerConfig.image)));
  if (!busy(jobs.getState())) return Promise.resolve();
  return new Promise((resolve) => {
    const stop = jobs.subscribe((state) => {
      if (busy(state)) return;
      stop();
      resolve();
    });
  });
}
