// The job server: nodes announce their model types with "register" and receive "new_order".
import type { IncomingMessage, Server as HttpServer } from "node:http";
import type { Server, Socket } from "socket.io";
import type { FaultTable } from "../faults.ts";
import { headerProblem, type HeaderRule } from "../http/header-rules.ts";
import type { Recorder } from "../record.ts";
import { isRecord, parseJson, type Json } from "../shape.ts";
import type { Orders } from "../state/orders.ts";
import { APP_PLATFORM, VERSION_TEXT } from "../wire.ts";
import type { SocketAccount } from "./auth.ts";
import { openChannel, recordEvent } from "./channel.ts";

const POLLING_HEADERS: HeaderRule[] = [
  ["my-platform", (value) => value === APP_PLATFORM],
  ["identifier-for-vendor", () => true],
  ["device-token", () => true],
  ["app-version", (value) => VERSION_TEXT.test(value)],
];

const REGISTER_ERROR = 'register expects the JSON text {"models":[...]}';

export interface JobNode {
  socketId: string;
  deviceToken: Json;
  /** The model types of the node's last "register"; null before its first. */
  models: string[] | null;
}

export class JobChannel {
  readonly io: Server;
  private readonly models = new Map<string, string[]>();

  constructor(
    httpServer: HttpServer,
    account: SocketAccount,
    private readonly recorder: Recorder,
    faults: FaultTable,
    private readonly orders: Orders,
  ) {
    this.io = openChannel(httpServer, {
      name: "job-socket",
      account,
      recorder,
      faults,
      pollingHeaders: POLLING_HEADERS.map(([name]) => name),
      pollingProblem,
    });
    this.io.on("connection", (socket) => {
      socket.on("register", (...args: unknown[]) => this.register(socket, args));
      socket.on("disconnect", () => this.models.delete(socket.id));
    });
  }

  /** Sends `value` as "new_order" to every connected node; answers how many got it. */
  pushOrder(value: Json): number {
    const sockets = [...this.io.of("/").sockets.values()];
    if (sockets.length > 0) this.orders.issue(value);
    for (const socket of sockets) {
      socket.emit("new_order", value);
      recordEvent(this.recorder, "job-socket", socket, "EMIT", "new_order", [value]);
    }
    return sockets.length;
  }

  nodes(): JobNode[] {
    return [...this.io.of("/").sockets.values()].map((socket) => {
      const auth: unknown = socket.handshake.auth;
      return {
        socketId: socket.id,
        deviceToken: isRecord(auth) ? (auth.deviceToken ?? null) : null,
        models: this.models.get(socket.id) ?? null,
      };
    });
  }

  private register(socket: Socket, args: unknown[]): void {
    const models = registeredModels(args);
    recordEvent(this.recorder, "job-socket", socket, "EVENT", "register", args, {
      accepted: models !== undefined,
      ...(models === undefined ? { reason: REGISTER_ERROR } : {}),
    });
    if (models === undefined) {
      socket.emit("error", { message: REGISTER_ERROR });
      return;
    }
    this.models.set(socket.id, models);
  }
}

/** The model types of a "register" whose one argument is the JSON text {"models":[...]}. */
function registeredModels(args: unknown[]): string[] | undefined {
  const [text] = args;
  if (args.length !== 1 || typeof text !== "string") return undefined;
  const body = parseJson(text);
  if (!isRecord(body) || !Array.isArray(body.models)) return undefined;
  const models = body.models;
  return models.every((model): model is string => typeof model === "string") ? models : undefined;
}

function pollingProblem(req: IncomingMessage): string | undefined {
  return headerProblem(req.headers, POLLING_HEADERS);
}
