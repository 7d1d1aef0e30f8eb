// The crash report of one model installation or update: a scope of its own with the model's
// tags and the machine facts; success sends a message, failure the exception.
import * as Sentry from "@sentry/react";
import type { ModelRecord } from "./model-record.ts";
import type { RequirementCheck } from "./requirement-check.ts";

export interface InstallReport {
  succeeded(): void;
  failed(error: unknown): void;
}

export function openInstallReport(model: ModelRecord, check: RequirementCheck): InstallReport {
  const scope = Sentry.getCurrentScope().clone();
  scope.setTags({
    model_id: model.id,
    model_name: model.name,
    model_docker_name: model.dockerName,
    model_prev_docker_name: model.prevDockerName,
    model_is_out_of_date: model.isOutOfDate,
    model_is_discontinued: model.isDiscontinued,
  });
  scope.setFingerprint([model.isOutOfDate ? "update" : "install", model.id, model.dockerName]);
  scope.setLevel("info");
  scope.setTransactionName("Install Model");
  const machine = { system_info: check.systemOverview, gpus_info: check.gpusInfo };
  scope.setExtras({ model, ...machine });
  return {
    succeeded: () => {
      scope.captureMessage("Model installed successfully", "info");
    },
    failed: (error) => {
      scope.setLevel("error");
      scope.setExtras({ error, ...machine });
      scope.captureException(error);
    },
  };
}
