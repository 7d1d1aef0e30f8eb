// The Docker status: a ping at once and then every 3 s; each answer sets "ready", each failure
// "error". Pings may overlap, so an answer is taken only when it belongs to a later ping than
// the last one taken.
import type { JobLogEntry } from "../jobs/job-store.ts";

export type DockerStatus = "loading" | "ready" | "error";

export const DOCKER_PING_INTERVAL_MS = 3000;

/** The job log line of each status the work loop turns to. */
export const DOCKER_STATUS_LINES: Record<DockerStatus, Omit<JobLogEntry, "timestamp" | "id">> = {
  loading: { message: "[Docker] Waiting for Docker to be ready...", level: "info" },
  ready: { message: "[Docker] Docker is ready, ready to start jobs", level: "info" },
  error: { message: "[Docker] Docker is not ready", level: "error" },
};

export interface IntervalClock {
  setInterval(tick: () => void, ms: number): unknown;
  clearInterval(handle: unknown): void;
}

export interface DockerPingOptions {
  ping(): Promise<unknown>;
  onStatus(status: Exclude<DockerStatus, "loading">): void;
  clock: IntervalClock;
}

/** Starts pinging; returns the function that stops it (later answers are then ignored). */
export function startDockerPing({ ping, onStatus, clock }: DockerPingOptions): () => void {
  let sent = 0;
  let taken = 0;
  let stopped = false;
  const take = (sequence: number, status: Exclude<DockerStatus, "loading">) => {
    if (stopped || sequence <= taken) return;
    taken = sequence;
    onStatus(status);
  };
  const send = () => {
    const sequence = ++sent;
    ping().then(
      () => take(sequence, "ready"),
      () => take(sequence, "error"),
    );
  };
  send();
  const handle = clock.setInterval(send, DOCKER_PING_INTERVAL_MS);
  return () => {
    stopped = true;
    clock.clearInterval(handle);
  };
}
