import * as Sentry from "@sentry/react";
import { createRoot } from "react-dom/client";
import { afterEach, describe, expect, it, vi } from "vitest";
import { ANALYTICS_COLLECT_ORIGIN } from "../../core/crash-report/analytics-host.ts";
import { keepBreadcrumb } from "../../core/crash-report/breadcrumb-filter.ts";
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
