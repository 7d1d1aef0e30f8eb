// What the page does with one line that the native side pushes through `handleDockerLogs`: JSON
// lines with a status steer the current job (its progress, status text and error) and go to the
// job log; plain texts go to the job log behind "[Docker] "; anything else is left alone.
import type { JobStore } from "../jobs/job-store.ts";

interface ContainerLine {
  status?: unknown;
  message?: unknown;
  error?: unknown;
  progress?: unknown;
}

export function handleDockerLogs(line: unknown, jobs: { getState(): JobStore }): void {
  let value: unknown = line;
  if (typeof line === "string") {
    try {
      value = JSON.parse(line);
    } catch {
      value = null;
    }
  }
  if (value === null) {
    console.log("> Payload", line);
    jobs.getState().addLog({ message: `[Docker] ${String(line)}`, level: "info" });
    return;
  }
  if (typeof value !== "object" || Array.isArray(value)) return;
  const { status, message, error, progress } = value as ContainerLine;
  if (!isNonEmptyText(status)) return;
  const store = jobs.getState();
  if (typeof progress === "number" && progress !== 0) store.setContainerProgress(progress);
  if (!isNonEmptyText(message)) return;
  const failed = status === "error";
  store.addLog({ message, level: failed ? "error" : "info" });
  store.updateCurrentJob({
    status: message,
    error: failed ? new Error(isNonEmptyText(error) ? error : message) : null,
  });
}

function isNonEmptyText(value: unknown): value is string {
  return typeof value === "string" && value !== "";
}
