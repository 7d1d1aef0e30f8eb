import * as Sentry from "@sentry/react";
import type { ErrorEvent } from "@sentry/react";
import { createRoot } from "react-dom/client";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { ANALYTICS_COLLECT_ORIGIN } from "../../core/crash-report/analytics-host.ts";
import { keepBreadcrumb } from "../../core/crash-report/breadcrumb-filter.ts";
import { JobRunScope, ModelInstallScope, environmentNames } from "../../core/crash-report/scoped-reports.ts";
import { RootErrorBoundary } from "../../core/views/RootErrorBoundary.tsx";
import { recordCrashReports } from "../support/crash-reports.ts";
import { preparePage } from "../support/page-fixture.ts";

describe("keepBreadcrumb", () => {
  const dropped = [ANALYTICS_COLLECT_ORIGIN];
  it.each<[string, Sentry.Breadcrumb, boolean]>([
    ["console error", { category: "console", level: "error", message: "Error Not Found" }, true],
    ["console warning", { category: "console", level: "warning", message: "w" }, false],
    ["console log", { category: "console", level: "log", message: "[WS] Connecting to" }, false],
    [
      "request to the analytics host",
      { category: "fetch", data: { url: `${ANALYTICS_COLLECT_ORIGIN}/g/collect?v=2` } },
      false,
    ],
    ["xhr to the analytics host", { category: "xhr", data: { url: `${ANALYTICS_COLLECT_ORIGIN}/g/collect` } }, false],
    ["request to the backend", { category: "xhr", data: { url: "https://backend.test/v2/api/member/info" } }, true],
    [
      "analytics host named later in the address",
      { category: "fetch", data: { url: `https://x.test/?r=${ANALYTICS_COLLECT_ORIGIN}` } },
      true,
    ],
    ["navigation", { category: "navigation", data: { from: "/", to: "/login/qr" } }, true],
    ["ui click", { category: "ui.click", message: "button" }, true],
  ])("%s", (_name, breadcrumb, kept) => {
    expect(keepBreadcrumb(breadcrumb, dropped)).toBe(kept);
  });
});

function Broken(): never {
  throw new Error("the view broke");
}

describe("RootErrorBoundary", () => {
  afterEach(() => vi.restoreAllMocks());

  it("reports a render failure once with its scope, shows the fallback, and relaunches on Try again", async () => {
    vi.spyOn(console, "error").mockImplementation(() => {});
    const shim = await preparePage();
    const reports = recordCrashReports();
    window.history.replaceState(null, "", "/main/train-ai");
    const element = document.createElement("div");
    document.body.replaceChildren(element);
    const root = createRoot(element);
    root.render(
      <RootErrorBoundary>
        <Broken />
      </RootErrorBoundary>,
    );
    await vi.waitFor(() => expect(element.querySelector('[role="alert"]')).not.toBeNull());
    expect(element.querySelector("h1")!.textContent).toBe("Oops! Something went wrong...");
    expect(element.textContent).toContain("the view broke");
    await vi.waitFor(() => expect(reports).toHaveLength(1));
    const [report] = reports;
    expect(report!.tags).toMatchObject({ component: "AppErrorBoundary", environment: "production" });
    expect(report!.extra?.componentStack).toContain("Broken");
    expect(report!.extra?.additionalContext).toMatchObject({ currentPath: "/main/train-ai" });
    expect(report!.breadcrumbs).toContainEqual(
      expect.objectContaining({ category: "ui", message: "ErrorBoundary triggered", level: "error" }),
    );

    element.querySelector("button")!.click();
    await vi.waitFor(() => expect(shim.callsOf("plugin:process|restart")).toHaveLength(1));
    expect(reports).toHaveLength(1);
    root.unmount();
    await Sentry.close();
  });
});

describe("scoped reports", () => {
  let reports: ErrorEvent[];
  beforeEach(() => {
    reports = recordCrashReports();
    Sentry.setUser({ id: "m-1", email: "ada@example.test" });
  });
  afterEach(() => Sentry.close());

  it.each<[string[] | undefined, string[]]>([
    [
      ["API_KEY=secret-value", "MODE=fast=really"],
      ["API_KEY", "MODE"],
    ],
    [["PASSTHROUGH"], ["PASSTHROUGH"]],
    [[], []],
    [undefined, []],
  ])("environment %j is reported as %j", (env, names) => {
    expect(environmentNames(env)).toEqual(names);
  });

  it("a failed job is one error event with its tags, names of its environment, fingerprint and breadcrumbs", async () => {
    const run = new JobRunScope();
    run.breadcrumb("Started job j-1");
    run.breadcrumb("Running container for job j-1");
    run.reportFailure({
      title: "Detect objects",
      jobId: "j-1",
      image: "kelu/od:v1",
      env: ["TOKEN=very-secret", "INPUT=http://files/1"],
      message: "No output found, did Docker run successfully?",
    });
    await vi.waitFor(() => expect(reports).toHaveLength(1));
    const [report] = reports;
    expect(report!.level).toBe("error");
    expect(report!.message).toBe("No output found, did Docker run successfully?");
    expect(report!.exception?.values?.[0]).toMatchObject({
      type: "Run kelu/od:v1 failed",
      value: "No output found, did Docker run successfully?",
    });
    expect(report!.tags).toMatchObject({ name: "Detect objects", dockerImage: "kelu/od:v1", type: "job_failure" });
    expect(report!.extra).toEqual({
      title: "Detect objects",
      jobId: "j-1",
      dockerImage: "kelu/od:v1",
      dockerEnv: ["TOKEN", "INPUT"],
      error: "No output found, did Docker run successfully?",
    });
    expect(JSON.stringify(report)).not.toContain("very-secret");
    expect(report!.fingerprint).toEqual(["job_failure", "kelu/od:v1", "No output found, did Docker run successfully?"]);
    expect(report!.breadcrumbs?.map((crumb) => [crumb.category, crumb.level, crumb.message])).toEqual([
      ["job", "info", "Started job j-1"],
      ["job", "info", "Running container for job j-1"],
    ]);
    expect(report!.user).toMatchObject({ id: "m-1" });
  });

  it("a job scope cleared after a success reports a later failure without the earlier breadcrumbs", async () => {
    const run = new JobRunScope();
    run.breadcrumb("Started job j-1");
    run.clear();
    run.reportFailure({ title: "t", jobId: "j-2", image: "i", env: undefined, message: "m" });
    await vi.waitFor(() => expect(reports).toHaveLength(1));
    expect(reports[0]!.breadcrumbs ?? []).toEqual([]);
  });

  it("an installation reports its success as a message and its failure as an exception, with the model's tags", async () => {
    const model = {
      id: "OBJECT_DETECTION_1",
      name: "Object Detection",
      dockerName: "kelu/od:v2",
      prevDockerName: "kelu/od:v1",
      isOutOfDate: true,
      isDiscontinued: false,
    };
    new ModelInstallScope(model, { total_ram: 1 }, [{ name: "gpu" }]).succeeded();
    new ModelInstallScope({ ...model, isOutOfDate: false }, null, []).failed("Error pulling image kelu/od:v2");
    await vi.waitFor(() => expect(reports).toHaveLength(2));
    const [success, failure] = reports;
    expect(success).toMatchObject({
      level: "info",
      message: "Model installed successfully",
      transaction: "Install Model",
      fingerprint: ["update", "OBJECT_DETECTION_1", "kelu/od:v2"],
      tags: {
        model_id: "OBJECT_DETECTION_1",
        model_name: "Object Detection",
        model_docker_name: "kelu/od:v2",
        model_prev_docker_name: "kelu/od:v1",
        model_is_out_of_date: true,
        model_is_discontinued: false,
      },
      extra: { model, system_info: { total_ram: 1 }, gpus_info: [{ name: "gpu" }] },
    });
    expect(failure).toMatchObject({
      level: "error",
      fingerprint: ["install", "OBJECT_DETECTION_1", "kelu/od:v2"],
      extra: { error: "Error pulling image kelu/od:v2", system_info: null, gpus_info: [] },
    });
    expect(failure!.exception?.values?.[0]?.value).toContain("Error pulling image kelu/od:v2");
  });
});
