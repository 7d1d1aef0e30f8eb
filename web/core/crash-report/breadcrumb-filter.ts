// Which breadcrumbs crash reports keep: console lines only at level "error", and no request to
// the analytics collection host.
import type { Breadcrumb } from "@sentry/react";

export function keepBreadcrumb(breadcrumb: Breadcrumb, droppedRequestOrigins: readonly string[]): boolean {
  if (breadcrumb.category === "console") return breadcrumb.level === "error";
  if (breadcrumb.category === "xhr" || breadcrumb.category === "fetch") {
    const url: unknown = breadcrumb.data?.url;
    return !(typeof url === "string" && droppedRequestOrigins.some((origin) => url.startsWith(origin)));
  }
  return true;
}
