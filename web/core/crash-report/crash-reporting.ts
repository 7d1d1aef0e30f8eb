// The page's crash reports: the bundled client, started once after the configuration is known.
import * as Sentry from "@sentry/react";
import { useEffect } from "react";
import { createRoutesFromChildren, matchRoutes, useLocation, useNavigationType } from "react-router-dom";
import { CRASH_REPORT_DSN } from "../build-settings.ts";
import { envConfig } from "../env-config.ts";
import type { MemberInfo } from "../http/backend-records.ts";
import { ANALYTICS_COLLECT_ORIGIN } from "./analytics-host.ts";
import { keepBreadcrumb } from "./breadcrumb-filter.ts";

const DROPPED_REQUEST_ORIGINS = [ANALYTICS_COLLECT_ORIGIN];

export function startCrashReporting(): void {
  Sentry.init({
    ...(CRASH_REPORT_DSN ? { dsn: CRASH_REPORT_DSN } : {}),
    integrations: [
      Sentry.reactRouterV7BrowserTracingIntegration({
        useEffect,
        useLocation,
        useNavigationType,
        createRoutesFromChildren,
        matchRoutes,
      }),
    ],
    tracesSampleRate: 1,
    // Trace headers go only to the page's own origin, never to the backend or the socket servers.
    tracePropagationTargets: [new RegExp(`^${escapeRegExp(window.location.origin)}`)],
    environment: envConfig().ENV,
    enabled: true,
    beforeBreadcrumb: (breadcrumb) => (keepBreadcrumb(breadcrumb, DROPPED_REQUEST_ORIGINS) ? breadcrumb : null),
  });
}

/** Names the member in later reports. */
export function setCrashReportUser(member: MemberInfo): void {
  Sentry.setUser({ id: String(member.accountId), email: member.memberInfo.email });
}

/** Reports a failure to build the view, once, with where and when it happened. */
export function reportRenderFailure(error: unknown, componentStack: string): void {
  Sentry.withScope((scope) => {
    scope.setExtra("componentStack", componentStack);
    scope.setExtra("additionalContext", {
      currentPath: window.location.pathname,
      timestamp: new Date().toISOString(),
    });
    scope.setTag("component", "AppErrorBoundary");
    scope.setTag("environment", "production");
    scope.addBreadcrumb({ category: "ui", message: "ErrorBoundary triggered", level: "error" });
    Sentry.captureException(error);
  });
}

function escapeRegExp(text: string): string {
  return text.replace(/[.*+?^${}()|[\]\\]/g, "\\$&");
}
