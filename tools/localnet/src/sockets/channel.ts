// A Socket.IO server of the network: handshake checks, CONNECT authentication, faults and the record.
import type { IncomingMessage, Server as HttpServer } from "node:http";
import { Server, type Socket } from "socket.io";
import type { Fault, FaultTable } from "../faults.ts";
import { sleep } from "../http/io.ts";
import { headerPairs, type Recorder, type Verdict } from "../record.ts";
import { socketAuthProblem, type SocketAccount } from "./auth.ts";

export type ChannelName = "app-socket" | "job-socket";

export interface ChannelDefinition {
  name: ChannelName;
  account: SocketAccount;
  recorder: Recorder;
  faults: FaultTable;
  /** Request headers the page adds to the long-polling requests (allowed by CORS). */
  pollingHeaders: string[];
  /** What is wrong with a long-polling handshake request, or undefined when it is sound. */
  pollingProblem?(req: IncomingMessage): string | undefined;
}

/** Refusal text of a CONNECT whose auth record the server does not accept. */
const UNAUTHORIZED = "Unauthorized";

export function openChannel(httpServer: HttpServer, channel: ChannelDefinition): Server {
  const faultOfHandshake = new WeakMap<IncomingMessage, Fault>();
  const record = (req: IncomingMessage, method: string, path: string, body: unknown, verdict: Verdict): void => {
    channel.recorder.add({
      service: channel.name,
      method,
      path,
      headers: headerPairs(req.rawHeaders),
      body: body === undefined ? null : JSON.stringify(body),
      verdict,
    });
  };

  const io = new Server(httpServer, {
    serveClient: false,
    cors: { origin: true, allowedHeaders: channel.pollingHeaders },
    allowRequest(req, callback) {
      const fault = channel.faults.take(channel.name);
      const transport = new URL(req.url ?? "/", "http://localnet").searchParams.get("transport");
      const problem = transport === "polling" ? channel.pollingProblem?.(req) : undefined;
      const verdict: Verdict = fault?.drop
        ? { accepted: false, reason: "fault: connection dropped" }
        : problem !== undefined
          ? { accepted: false, status: 403, reason: problem }
          : { accepted: true, status: 200 };
      record(req, req.method ?? "GET", req.url ?? "/", undefined, verdict);
      if (fault?.drop) req.socket.destroy();
      else if (fault !== undefined) faultOfHandshake.set(req, fault);
      callback(verdict.reason ?? null, verdict.accepted);
    },
  });

  io.use((socket, next) => {
    const fault = faultOfHandshake.get(socket.request);
    const auth: unknown = socket.handshake.auth;
    const conclude = (verdict: Verdict, refusal?: string): void => {
      record(socket.request, "CONNECT", socket.nsp.name, auth, verdict);
      next(refusal === undefined ? undefined : new Error(refusal));
    };
    const decide = (): void => {
      if (fault?.refuseConnect !== undefined) {
        conclude({ accepted: false, reason: "fault: CONNECT refused" }, fault.refuseConnect);
        return;
      }
      const problem = socketAuthProblem(auth, channel.account);
      if (problem !== undefined) conclude({ accepted: false, reason: problem }, UNAUTHORIZED);
      else conclude({ accepted: true });
    };
    if (fault?.delayMs === undefined) decide();
    else void sleep(fault.delayMs).then(decide);
  });
  return io;
}

/** Records an event a node sent or the server emitted on `socket`. */
export function recordEvent(
  recorder: Recorder,
  name: ChannelName,
  socket: Socket,
  direction: "EVENT" | "EMIT",
  event: string,
  args: unknown[],
  verdict: Verdict = { accepted: true },
): void {
  recorder.add({
    service: name,
    method: direction,
    path: event,
    headers: headerPairs(socket.request.rawHeaders),
    body: JSON.stringify(args),
    verdict,
  });
}
