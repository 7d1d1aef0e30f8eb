// Crash-report scopes of their own for one job run and for one model installation. Reporting
// never fails its caller: a failure of the crash-report client is written to the console only.
import * as Sentry from "@sentry/react";

export interface JobFailure {
  title: string;
  jobId: string;
  image: string;
  /** The job's environment entries ("NAME=value"); only the names are reported. */
  env: readonly string[] | undefined;
  /** The report message. */
  message: string;
}

/** The names of environment entries, without their values. */
export function environmentNames(env: readonly string[] | undefined): string[] {
  return (env ?? []).map((entry) => entry.split("=", 1)[0]!);
}

function guarded(what: string, report: () => void): void {
  try {
    report();
  } catch (error) {
    console.error(what, error);
  }
}

/** The scope of one job run: a breadcrumb per stage, one report on failure, cleared after success. */
export class JobRunScope {
  private scope = Sentry.getCurrentScope().clone();

  breadcrumb(message: string): void {
    guarded("Error adding a job breadcrumb", () =>
      this.scope.addBreadcrumb({ category: "job", level: "info", message }),
    );
  }

  /** One error event carrying the failure's message and an exception "Run <image> failed". */
  reportFailure(failure: JobFailure): void {
    guarded("Error reporting a job failure", () => {
      const { title, jobId, image, env, message } = failure;
      this.scope.setTags({ name: title, dockerImage: image, type: "job_failure" });
      this.scope.setExtras({ title, jobId, dockerImage: image, dockerEnv: environmentNames(env), error: message });
      this.scope.setFingerprint(["job_failure", image, message]);
      this.scope.captureEvent({
        level: "error",
        message,
        exception: { values: [{ type: `Run ${image} failed`, value: message }] },
      });
    });
  }

  /** Forgets the run's breadcrumbs and data: the scope starts again from the page's own. */
  clear(): void {
    guarded("Error clearing a job scope", () => {
      this.scope = Sentry.getCurrentScope().clone();
    });
  }
}

/** The fields of a model record that an installation report is tagged with. */
export interface InstalledModel {
  id: string;
  name: string;
  dockerName: string;
  prevDockerName?: string | null;
  isOutOfDate?: boolean;
  isDiscontinued?: boolean;
}

/** The scope of one installation or update of a model. */
export class ModelInstallScope {
  private readonly scope = Sentry.getCurrentScope().clone();

  constructor(
    model: InstalledModel,
    private readonly systemInfo: unknown,
    private readonly gpusInfo: unknown,
  ) {
    guarded("Error preparing an installation report", () => {
      this.scope.setTags({
        model_id: model.id,
        model_name: model.name,
        model_docker_name: model.dockerName,
        model_prev_docker_name: model.prevDockerName ?? null,
        model_is_out_of_date: model.isOutOfDate ?? false,
        model_is_discontinued: model.isDiscontinued ?? false,
      });
      this.scope.setFingerprint([model.isOutOfDate ? "update" : "install", model.id, model.dockerName]);
      this.scope.setLevel("info");
      this.scope.setTransactionName("Install Model");
      this.scope.setExtras({ model, system_info: systemInfo, gpus_info: gpusInfo });
    });
  }

  succeeded(): void {
    guarded("Error reporting an installation", () => this.scope.captureMessage("Model installed successfully", "info"));
  }

  failed(error: unknown): void {
    guarded("Error reporting an installation failure", () => {
      this.scope.setLevel("error");
      this.scope.setExtras({ error, system_info: this.systemInfo, gpus_info: this.gpusInfo });
      this.scope.captureException(error);
    });
  }
}
