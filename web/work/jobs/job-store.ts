// The job store: the job log (newest first, at most 500 entries), the queue of job orders (the
// first one is running while a run is in progress), the current or last job, and the auto-run
// switch, the one field kept in local storage ("isAutoRunningEnabled": "true" or "false").
// Queuing an order starts the job consumer through a callback bound later by the consumer.
import { create, type StoreApi, type UseBoundStore } from "zustand";
import type { JobOrder } from "./job-order.ts";

export type JobLogLevel = "info" | "warning" | "error" | "success";

export interface JobLogEntry {
  message: string;
  level: JobLogLevel;
  /** ISO 8601 in UTC with milliseconds. */
  timestamp: string;
  /** Given when the entry is added, never reused: the entry's identity while it is listed. */
  id: number;
}

export interface CurrentJob {
  id: string;
  /** The consumer's own progress. */
  percentage: number;
  status: string;
  /** The container's progress scaled to 0..40 (not clamped). */
  containerPercentage: number;
  showSuccessAnimation: boolean;
  error?: unknown;
  reward: number;
  startTime: string;
}

export interface JobStoreState {
  logs: JobLogEntry[];
  currentJob: CurrentJob | null;
  pendingJobs: JobOrder[];
  isAutoRunningEnabled: boolean;
}

export interface JobStoreActions {
  addLog(entry: Omit<JobLogEntry, "timestamp" | "id">): void;
  /** Throws "Job <id> is already in the queue" for a queued id; otherwise queues and starts the consumer. */
  addPendingJob(order: JobOrder): void;
  /** Removes every queued order with that order's id. */
  removePendingJob(order: Pick<JobOrder, "id">): void;
  initJob(job: CurrentJob): void;
  updateCurrentJob(fields: Partial<CurrentJob>): void;
  /** `percent` is the container's own 0..100. */
  setContainerProgress(percent: number): void;
  setIsAutoRunningEnabled(enabled: boolean): void;
  clearAllJobs(): void;
}

export type JobStore = JobStoreState & JobStoreActions;

export type JobStoreHook = UseBoundStore<StoreApi<JobStore>>;

export const LOG_LIMIT = 500;
export const AUTO_RUN_KEY = "isAutoRunningEnabled";

export interface JobStoreOptions {
  storage: Pick<Storage, "getItem" | "setItem"> | undefined;
  now(): Date;
  startConsumer(): void;
}

export function createJobStore({ storage, now, startConsumer }: JobStoreOptions): JobStoreHook {
  const stored = storage?.getItem(AUTO_RUN_KEY) ?? null;
  let lastLogId = 0;
  return create<JobStore>()((set, get) => ({
    logs: [],
    currentJob: null,
    pendingJobs: [],
    isAutoRunningEnabled: stored === null || stored === "true",
    addLog: (entry) =>
      set(({ logs }) => ({
        logs: [{ ...entry, timestamp: now().toISOString(), id: ++lastLogId }, ...logs].slice(0, LOG_LIMIT),
      })),
    addPendingJob: (order) => {
      if (get().pendingJobs.some((queued) => queued.id === order.id)) {
        throw new Error(`Job ${order.id} is already in the queue`);
      }
      set(({ pendingJobs }) => ({ pendingJobs: [...pendingJobs, order] }));
      startConsumer();
    },
    removePendingJob: (order) =>
      set(({ pendingJobs }) => ({ pendingJobs: pendingJobs.filter((queued) => queued.id !== order.id) })),
    initJob: (currentJob) => set({ currentJob }),
    updateCurrentJob: (fields) =>
      set(({ currentJob }) => (currentJob === null ? {} : { currentJob: { ...currentJob, ...fields } })),
    setContainerProgress: (percent) =>
      set(({ currentJob }) =>
        currentJob === null
          ? {}
          : { currentJob: { ...currentJob, containerPercentage: Math.round((percent / 100) * 40) } },
      ),
    setIsAutoRunningEnabled: (enabled) => {
      storage?.setItem(AUTO_RUN_KEY, String(enabled));
      set({ isAutoRunningEnabled: enabled });
    },
    clearAllJobs: () => set({ pendingJobs: [], currentJob: null }),
  }));
}

let consumerStart: () => void = () => {};

/** Makes queued orders start `start`; returns the function that unbinds it again. */
export function bindJobConsumer(start: () => void): () => void {
  consumerStart = start;
  return () => {
    if (consumerStart === start) consumerStart = () => {};
  };
}

export const useJobStore = createJobStore({
  storage: typeof localStorage === "undefined" ? undefined : localStorage,
  now: () => new Date(),
  startConsumer: () => consumerStart(),
});
