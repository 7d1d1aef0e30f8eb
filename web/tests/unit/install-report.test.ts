import * as Sentry from "@sentry/react";
import type { ErrorEvent } from "@sentry/react";
import { afterEach, beforeEach, describe, expect, it } from "vitest";
import { openInstallReport } from "../../work/models/install-report.ts";
import { NOT_CHECKED, type RequirementCheck } from "../../work/models/requirement-check.ts";
import { recordCrashReports } from "../support/crash-reports.ts";
import { image, modelRecord } from "../support/models.ts";

const check: RequirementCheck = {
  ...NOT_CHECKED,
  requiredRam: 512,
  requiredDiskSpace: 100,
  systemOverview: {
    total_ram: 16_384,
    used_ram: 1,
    os_name: "linux",
    system_name: "Linux",
    cpu_info: [],
    network_type: "eth0",
    free_disk_space: 1000,
  },
  gpusInfo: [],
};

let reports: ErrorEvent[];
beforeEach(() => {
  reports = recordCrashReports();
});
afterEach(() => Sentry.close());

describe("the crash report of an installation", () => {
  it("success: the message at level info with the model's tags, fingerprint and machine facts", async () => {
    const model = modelRecord("m", "reg/a:v1");
    openInstallReport(model, check).succeeded();
    await Sentry.flush();
    expect(reports).toHaveLength(1);
    expect(reports[0]).toMatchObject({
      message: "Model installed successfully",
      level: "info",
      transaction: "Install Model",
      fingerprint: ["install", "m", "reg/a:v1"],
      tags: {
        model_id: "m",
        model_name: "Model m",
        model_docker_name: "reg/a:v1",
        model_is_out_of_date: false,
        model_is_discontinued: false,
      },
      // The client writes nested records three levels deep.
      extra: {
        model: expect.objectContaining({ id: "m", dockerName: model.dockerName }),
        system_info: check.systemOverview,
        gpus_info: [],
      },
    });
  });

  it("failure of an update: the exception at level error with the native text", async () => {
    const model = modelRecord("m", "reg/a:v2", {
      isOutOfDate: true,
      prevDockerName: "reg/a:v1",
      localImage: image("one", "reg/a:v1"),
    });
    openInstallReport(model, check).failed("Error pulling image reg/a:v2: connection reset");
    await Sentry.flush();
    expect(reports).toHaveLength(1);
    expect(reports[0]).toMatchObject({
      level: "error",
      fingerprint: ["update", "m", "reg/a:v2"],
      tags: { model_prev_docker_name: "reg/a:v1", model_is_out_of_date: true },
      extra: { error: "Error pulling image reg/a:v2: connection reset", system_info: check.systemOverview },
    });
    expect(reports[0]!.exception?.values?.[0]?.value).toContain("Error pulling image reg/a:v2: connection reset");
  });

  it("leaves the page's own scope as it was", async () => {
    openInstallReport(modelRecord("m", "reg/a:v1"), check).succeeded();
    Sentry.captureMessage("later");
    await Sentry.flush();
    expect(reports[1]!.tags ?? {}).not.toHaveProperty("model_id");
  });
});
