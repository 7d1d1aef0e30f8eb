// The dashboard's decisions over the job store: what the queue row shows and the running job's state.
import type { JobOrder } from "../../work/jobs/job-order.ts";
import type { CurrentJob } from "../../work/jobs/job-store.ts";

/** The row always shows at least this many cards. */
export const MIN_QUEUE_CARDS = 3;

export type QueueView = "install-model" | "auto-run-off" | "waiting" | "jobs";

/** `installedTypeCount`: installed, current models, enabled or not. */
export function queueView(pendingCount: number, installedTypeCount: number, isAutoRunningEnabled: boolean): QueueView {
  if (pendingCount > 0) return "jobs";
  if (installedTypeCount === 0) return "install-model";
  return isAutoRunningEnabled ? "waiting" : "auto-run-off";
}

export function placeholderCount(pendingCount: number): number {
  return Math.max(0, MIN_QUEUE_CARDS - pendingCount);
}

/** The consumer's progress plus the container's share; 0 without a current job. Not clamped. */
export function displayedProgress(job: CurrentJob | null): number {
  return job === null ? 0 : job.percentage + job.containerPercentage;
}

export type RunningJobState =
  | { kind: "error"; error: unknown }
  | { kind: "success"; reward: number }
  | { kind: "running"; status: string; shortId: string };

export const PULLING_IMAGE = "Pulling image";

/** The first matching state: an error, then the success view, then the running view. */
export function runningJobState(job: CurrentJob): RunningJobState {
  if (job.error !== undefined && job.error !== null) {
    return { kind: "error", error: job.error };
  }
  if (job.showSuccessAnimation) return { kind: "success", reward: job.reward ?? 0 };
  return { kind: "running", status: job.status || PULLING_IMAGE, shortId: job.id.slice(-10) };
}

/** What a job card reads of a queued order. */
export interface ShownOrder {
  id: string;
  title: string;
  icon: string;
  reward: number;
  estimateFrom: number | undefined;
  estimateTo: number | undefined;
}

const text = (value: unknown): string => (typeof value === "string" ? value : "");
const number = (value: unknown): number | undefined =>
  typeof value === "number" && Number.isFinite(value) ? value : undefined;

/** Reads the card fields of a queued order, with defaults for any that are missing. */
export function shownOrder(order: Pick<JobOrder, "id"> & Partial<JobOrder>): ShownOrder {
  const estimate = (
    typeof order.estimateTime === "object" && order.estimateTime !== null ? order.estimateTime : {}
  ) as {
    from?: unknown;
    to?: unknown;
  };
  return {
    id: order.id,
    title: text(order.title),
    icon: text(order.icon),
    reward: number(order.reward) ?? 0,
    estimateFrom: number(estimate.from),
    estimateTo: number(estimate.to),
  };
}

/** "30 ~ 60s". */
export function estimateText(order: ShownOrder): string {
  return `${order.estimateFrom ?? 0} ~ ${order.estimateTo ?? 0}s`;
}

export interface StatusView {
  isLoading: boolean;
  isError: boolean;
  labelKey: "common.label.connecting" | "common.label.disconnected" | "common.label.connected";
}

const LOADING: StatusView = { isLoading: true, isError: false, labelKey: "common.label.connecting" };
const FAILED: StatusView = { isLoading: false, isError: true, labelKey: "common.label.disconnected" };
const CONNECTED: StatusView = { isLoading: false, isError: false, labelKey: "common.label.connected" };

export function channelStatusView(status: string): StatusView {
  if (status === "loading") return LOADING;
  return status === "error" || status === "disconnected" ? FAILED : CONNECTED;
}

export function dockerStatusView(status: string): StatusView {
  if (status === "loading") return LOADING;
  return status === "error" ? FAILED : CONNECTED;
}

/** hours:minutes:seconds of a duration, each at least two digits, hours unlimited; negative counts as 0. */
export function elapsedText(ms: number): string {
  const total = Number.isFinite(ms) ? Math.max(0, ms) : 0;
  const hours = Math.floor(total / 3_600_000);
  const minutes = Math.floor((total % 3_600_000) / 60_000);
  const seconds = Math.floor((total % 60_000) / 1000);
  return [hours, minutes, seconds].map((part) => String(part).padStart(2, "0")).join(":");
}
