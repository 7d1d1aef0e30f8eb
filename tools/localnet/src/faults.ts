// Fault modes per endpoint, set through the control API and taken by the services on each request.
import { isNonEmptyText, isRecord, isText } from "./shape.ts";

export interface Fault {
  /** Answer with this HTTP status instead of serving the request. */
  status?: number;
  detail?: string;
  message?: string;
  /** Wait this long before serving (or failing) the request. */
  delayMs?: number;
  /** Close the connection without an answer. */
  drop?: boolean;
  /** Refuse the socket CONNECT with this message. */
  refuseConnect?: string;
  /** How many requests the fault applies to; unlimited when absent. */
  times?: number;
}

export class FaultTable {
  private readonly faults = new Map<string, Fault>();

  set(endpoint: string, fault: Fault): void {
    this.faults.set(endpoint, { ...fault });
  }

  clear(endpoint?: string): void {
    if (endpoint === undefined) this.faults.clear();
    else this.faults.delete(endpoint);
  }

  list(): Record<string, Fault> {
    return Object.fromEntries(this.faults);
  }

  /** The fault for one request at `endpoint`, counting it against `times`. */
  take(endpoint: string): Fault | undefined {
    const fault = this.faults.get(endpoint);
    if (fault === undefined) return undefined;
    if (fault.times !== undefined) {
      fault.times -= 1;
      if (fault.times <= 0) this.faults.delete(endpoint);
    }
    return fault;
  }
}

/** Endpoints that are socket servers rather than HTTP paths. */
const SOCKET_ENDPOINTS = new Set(["app-socket", "job-socket"]);

export type FaultRequest = { endpoint?: string; clear: true } | { endpoint: string; clear: false; fault: Fault };

/** Reads a control body: {endpoint, status?, detail?, message?, delay_ms?, drop?, refuse_connect?, times?} or {endpoint?, clear: true}. */
export function parseFaultRequest(body: unknown): FaultRequest | string {
  if (!isRecord(body)) return "body must be a JSON object";
  const endpoint = body.endpoint;
  if (endpoint !== undefined && !isNonEmptyText(endpoint)) return "endpoint must be a non-empty text";
  if (body.clear === true) return endpoint === undefined ? { clear: true } : { endpoint, clear: true };
  if (endpoint === undefined) return "endpoint is required";
  const fault: Fault = {};
  const { status, detail, message, delay_ms, drop, refuse_connect, times } = body;
  if (status !== undefined) {
    if (!Number.isInteger(status) || (status as number) < 100 || (status as number) > 599)
      return "status must be an HTTP status";
    fault.status = status as number;
  }
  if (detail !== undefined) {
    if (!isText(detail)) return "detail must be a text";
    fault.detail = detail;
  }
  if (message !== undefined) {
    if (!isText(message)) return "message must be a text";
    fault.message = message;
  }
  if (delay_ms !== undefined) {
    if (!Number.isInteger(delay_ms) || (delay_ms as number) < 0)
      return "delay_ms must be a whole number of milliseconds";
    fault.delayMs = delay_ms as number;
  }
  if (drop !== undefined) {
    if (typeof drop !== "boolean") return "drop must be true or false";
    fault.drop = drop;
  }
  if (refuse_connect !== undefined) {
    if (!isNonEmptyText(refuse_connect)) return "refuse_connect must be a non-empty text";
    fault.refuseConnect = refuse_connect;
  }
  if (times !== undefined) {
    if (!Number.isInteger(times) || (times as number) < 1) return "times must be a whole number above 0";
    fault.times = times as number;
  }
  if (SOCKET_ENDPOINTS.has(endpoint)) {
    if (fault.status !== undefined) return "a socket server takes refuse_connect, delay_ms or drop, not status";
  } else if (!endpoint.startsWith("/")) {
    return "endpoint must be a request path or app-socket or job-socket";
  } else if (fault.refuseConnect !== undefined) {
    return "refuse_connect applies to app-socket and job-socket only";
  }
  const acts =
    fault.status !== undefined || fault.delayMs !== undefined || fault.drop || fault.refuseConnect !== undefined;
  if (!acts) return "a fault needs status, delay_ms, drop or refuse_connect";
  return { endpoint, clear: false, fault };
}
