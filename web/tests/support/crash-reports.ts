// Starts the crash-report client so that it keeps its reports in a list instead of sending them.
import * as Sentry from "@sentry/react";
import type { ErrorEvent } from "@sentry/react";

export function recordCrashReports(): ErrorEvent[] {
  const reports: ErrorEvent[] = [];
  Sentry.init({
    dsn: "https://0123456789abcdef0123456789abcdef@127.0.0.1/2",
    defaultIntegrations: false,
    beforeSend: (event) => {
      reports.push(event);
      return null;
    },
  });
  return reports;
}
