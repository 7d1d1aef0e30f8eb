// The crash report of one model installation or update: a scope of its own with the model's
// tags and the machine facts; success sends a message, failure the exception.
import { ModelInstallScope } from "../../core/crash-report/scoped-reports.ts";
import type { ModelRecord } from "./model-record.ts";
import type { RequirementCheck } from "./requirement-check.ts";

export interface InstallReport {
  succeeded(): void;
  failed(error: unknown): void;
}

export function openInstallReport(model: ModelRecord, check: RequirementCheck): InstallReport {
  return new ModelInstallScope(model, check.systemOverview, check.gpusInfo);
}
