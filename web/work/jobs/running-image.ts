// Waits for the job that is running now to leave the images of a model alone: the first queued
// order is the one running while the queue is not empty.
import { repositoryOf } from "../models/image-reference.ts";
import type { JobStore } from "./job-store.ts";

export interface JobStoreReader {
  getState(): JobStore;
  subscribe(listener: (state: JobStore) => void): () => void;
}

/** Resolves at once, or when the running order no longer uses an image of these references' repositories. */
export function waitUntilImagesIdle(jobs: JobStoreReader, references: readonly string[]): Promise<void> {
  const repositories = new Set(references.map(repositoryOf));
  const busy = (state: JobStore) => {
    const running = state.pendingJobs[0];
    return running !== undefined && repositories.has(repositoryOf(running.dockerConfig.image));
  };
  if (!busy(jobs.getState())) return Promise.resolve();
  return new Promise((resolve) => {
    const stop = jobs.subscribe((state) => {
      if (busy(state)) return;
      stop();
      resolve();
    });
  });
}
