// Cross-origin access for the page, which calls the backend from the app's own origin.
import type { IncomingMessage, ServerResponse } from "node:http";
import { PAGE_HEADERS } from "./headers.ts";

export function corsHeaders(req: IncomingMessage): Record<string, string> {
  return { "Access-Control-Allow-Origin": req.headers.origin ?? "*", Vary: "Origin" };
}

/** Answers a CORS preflight; true when `req` was one. */
export function answerPreflight(req: IncomingMessage, res: ServerResponse): boolean {
  if (req.method !== "OPTIONS") return false;
  res.writeHead(204, {
    ...corsHeaders(req),
    "Access-Control-Allow-Methods": "POST, OPTIONS",
    "Access-Control-Allow-Headers": PAGE_HEADERS.join(", "),
    "Access-Control-Max-Age": "600",
  });
  res.end();
  req.resume();
  return true;
}
