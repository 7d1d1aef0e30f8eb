// One HTTP service of the stand-in: route the request, apply its fault, answer, record the verdict.
import type { IncomingMessage, RequestListener, ServerResponse } from "node:http";
import type { Fault, FaultTable } from "../faults.ts";
import { headerPairs, type Recorder, type ServiceName, type Verdict } from "../record.ts";
import { BodyTooLarge, readBody, send, sendJson, sleep } from "./io.ts";

const BODY_LIMIT = 64 * 1024 * 1024;

export interface Exchange {
  req: IncomingMessage;
  path: string;
  body: Buffer;
  /** What a route read of a multipart body, for the record. */
  form?: unknown;
}

export interface Answer {
  status: number;
  /** A JSON value, or raw bytes sent with `contentType`. */
  body: unknown;
  contentType?: string;
}

/** A request the service turns down; `body` is what it answers. */
export class Refusal extends Error {
  constructor(
    readonly status: number,
    message: string,
    readonly body: unknown,
  ) {
    super(message);
  }
}

export interface Route {
  method: string;
  handle(exchange: Exchange): Promise<Answer> | Answer;
}

export interface ServiceDefinition {
  name: ServiceName;
  /** The route serving a path. */
  routes: { get(path: string): Route | undefined };
  recorder: Recorder;
  faults: FaultTable;
  /** The body of a refusal this service writes itself (unknown path, wrong method, fault). */
  failureBody(status: number, text: { detail?: string; message?: string }): unknown;
  /** Headers added to every answer (CORS). */
  answerHeaders?(req: IncomingMessage): Record<string, string>;
  /** Answers a request before routing (CORS preflight); true when it did. */
  intercept?(req: IncomingMessage, res: ServerResponse): boolean;
}

export function serviceListener(service: ServiceDefinition): RequestListener {
  return (req, res) => {
    serve(service, req, res).catch((error: unknown) => {
      if (!res.headersSent) sendJson(res, 500, service.failureBody(500, { message: String(error) }));
      else res.destroy();
    });
  };
}

async function serve(service: ServiceDefinition, req: IncomingMessage, res: ServerResponse): Promise<void> {
  const url = new URL(req.url ?? "/", "http://localnet");
  const method = req.method ?? "GET";
  const isMultipart = (req.headers["content-type"] ?? "").startsWith("multipart/");
  const recordAs = (body: Buffer, verdict: Verdict, form?: unknown): void => {
    service.recorder.add({
      service: service.name,
      method,
      path: url.pathname + url.search,
      headers: headerPairs(req.rawHeaders),
      body: isMultipart ? null : body.toString("utf8"),
      ...(form === undefined ? {} : { form }),
      verdict,
    });
  };

  if (service.intercept?.(req, res)) {
    recordAs(Buffer.alloc(0), { accepted: true, status: res.statusCode });
    return;
  }
  const extraHeaders = service.answerHeaders?.(req) ?? {};
  let body: Buffer;
  try {
    body = await readBody(req, BODY_LIMIT);
  } catch (error) {
    if (!(error instanceof BodyTooLarge)) throw error;
    sendJson(res, 413, service.failureBody(413, { message: error.message }), { ...extraHeaders, Connection: "close" });
    recordAs(Buffer.alloc(0), { accepted: false, status: 413, reason: error.message });
    return;
  }

  const fault = service.faults.take(url.pathname);
  if (fault !== undefined) {
    if (await applyFault(service, fault, res, extraHeaders)) {
      recordAs(body, {
        accepted: false,
        ...(fault.drop ? {} : { status: fault.status }),
        reason: describeFault(fault),
      });
      return;
    }
  }

  const exchange: Exchange = { req, path: url.pathname, body };
  const answer = await route(service, method, exchange);
  writeAnswer(res, answer, extraHeaders);
  recordAs(body, answerVerdict(answer), exchange.form);
}

async function route(service: ServiceDefinition, method: string, exchange: Exchange): Promise<Answer | Refusal> {
  const found = service.routes.get(exchange.path);
  if (found === undefined) return new Refusal(404, "no such path", service.failureBody(404, { message: "Not Found" }));
  if (found.method !== method) {
    return new Refusal(405, `${method} is not allowed`, service.failureBody(405, { message: "Method Not Allowed" }));
  }
  try {
    return await found.handle(exchange);
  } catch (error) {
    if (error instanceof Refusal) return error;
    throw error;
  }
}

/** Answers per the fault; false when the fault was only a delay and the request is to be served. */
async function applyFault(
  service: ServiceDefinition,
  fault: Fault,
  res: ServerResponse,
  extraHeaders: Record<string, string>,
): Promise<boolean> {
  if (fault.delayMs !== undefined) await sleep(fault.delayMs);
  if (fault.drop) {
    res.socket?.destroy();
    return true;
  }
  if (fault.status === undefined) return false;
  const text = {
    ...(fault.detail === undefined ? {} : { detail: fault.detail }),
    ...(fault.message === undefined ? {} : { message: fault.message }),
  };
  sendJson(res, fault.status, service.failureBody(fault.status, text), extraHeaders);
  return true;
}

function describeFault(fault: Fault): string {
  if (fault.drop) return "fault: connection dropped";
  return `fault: status ${fault.status}`;
}

function writeAnswer(res: ServerResponse, answer: Answer | Refusal, extraHeaders: Record<string, string>): void {
  if (answer instanceof Refusal) {
    sendJson(res, answer.status, answer.body, extraHeaders);
  } else if (Buffer.isBuffer(answer.body)) {
    send(res, answer.status, answer.body, answer.contentType ?? "application/octet-stream", extraHeaders);
  } else {
    sendJson(res, answer.status, answer.body, extraHeaders);
  }
}

function answerVerdict(answer: Answer | Refusal): Verdict {
  if (answer instanceof Refusal) return { accepted: false, status: answer.status, reason: answer.message };
  return { accepted: answer.status >= 200 && answer.status < 300, status: answer.status };
}
