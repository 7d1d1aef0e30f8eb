// Checks of request headers against a list of expected names and values.
import type { IncomingHttpHeaders } from "node:http";

/** A header name (lower case) and the test its value must pass. */
export type HeaderRule = [name: string, accepts: (value: string) => boolean];

/** The first header of `rules` that is missing or has a value it does not accept. */
export function headerProblem(headers: IncomingHttpHeaders, rules: HeaderRule[]): string | undefined {
  for (const [name, accepts] of rules) {
    const value = headers[name];
    if (typeof value !== "string") return `Missing header ${name}`;
    if (!accepts(value)) return `Invalid header ${name}`;
  }
  return undefined;
}
