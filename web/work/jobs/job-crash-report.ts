// The crash-report scope of one job run: breadcrumbs at each stage, and on failure one error
// event grouped by image and message. The job's environment entries are named without their
// values, which may hold secrets of the job.
import * as Sentry from "@sentry/react";

export interface JobFailureReport {
  title: string;
  jobId: string;
  image: string;
  env: readonly string[];
  /** The report message. */
  message: string;
}

export interface JobCrashScope {
  breadcrumb(message: string): void;
  reportFailure(report: JobFailureReport): void;
  /** Drops the breadcrumbs gathered so far (the scope carries no other data before a failure). */
  clear(): void;
}

/** The names of "NAME=value" entries. */
export function environmentNames(env: readonly string[]): string[] {
  return env.map((entry) => entry.split("=", 1)[0]!);
}

/** A scope of its own for one run, reported through the page's crash-report client. */
export function openJobCrashScope(): JobCrashScope {
  const scope = new Sentry.Scope();
  scope.setClient(Sentry.getClient());
  return {
    breadcrumb: (message) => scope.addBreadcrumb({ category: "job", level: "info", message }),
    reportFailure: ({ title, jobId, image, env, message }) => {
      scope.setTags({ name: title, dockerImage: image, type: "job_failure" });
      scope.setExtras({ title, jobId, dockerImage: image, dockerEnv: environmentNames(env), error: message });
      scope.setFingerprint(["job_failure", image, message]);
      scope.captureEvent({
        level: "error",
        message,
        exception: { values: [{ type: `Run ${image} failed`, value: message }] },
      });
    },
    clear: () => scope.clearBreadcrumbs(),
  };
}
