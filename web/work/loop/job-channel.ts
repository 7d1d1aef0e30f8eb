// The job channel: the Socket.IO connection to the network's job server, over which orders
// arrive ("new_order") and the node announces the model types it can run ("register").
import type { Socket } from "socket.io-client";
import { envConfig } from "../../core/env-config.ts";
import { getErrorMessage } from "../../core/http/error-message.ts";
import { SocketClient } from "../../core/socket/socket-client.ts";
import type { AppState } from "../../core/store/app-store.ts";
import { jobOrderSchema } from "../jobs/job-order.ts";
import type { JobLogEntry, JobStore } from "../jobs/job-store.ts";

export type ChannelStatus = "disconnected" | "connected" | "error";

export type ChannelIdentity = Pick<AppState, "device" | "deviceInfo" | "appVersion">;

/** The headers of the channel's requests, in their order. */
export function jobChannelHeaders({ device, deviceInfo, appVersion }: ChannelIdentity): Record<string, string> {
  return {
    "my-platform": "windows",
    "identifier-for-vendor": deviceInfo?.identifierForVendor ?? "",
    "device-token": device ?? "",
    "app-version": appVersion ?? "0.0.0",
  };
}

/** A new channel, not connected; its headers and auth record stay those of `identity`. */
export function createJobChannel(identity: ChannelIdentity): SocketClient {
  const config = envConfig();
  return new SocketClient(
    config.JOB_LOG_SOCKET_URL,
    config.JOB_LOG_SOCKET_USERNAME,
    config.JOB_LOG_SOCKET_PASSWORD,
    false,
    jobChannelHeaders(identity),
  );
}

export interface ChannelDeps {
  jobs: { getState(): JobStore };
  setStatus(status: ChannelStatus): void;
}

/**
 * Attaches the channel's handlers and connects. Returns the undo: it disconnects (also a socket
 * still trying to reconnect), so the "disconnect" handler still reports, then detaches.
 */
export function connectJobChannel(socket: Socket, { jobs, setStatus }: ChannelDeps): () => void {
  const log = (entry: Omit<JobLogEntry, "timestamp" | "id">) => jobs.getState().addLog(entry);
  const failed = (message: unknown) => {
    setStatus("error");
    log({ message: `[WS] Error while connecting to server ${String(message)}`, level: "error" });
  };
  const handlers: Record<string, Parameters<Socket["on"]>[1]> = {
    connect: () => {
      setStatus("connected");
      log({ message: "[WS] Connected to server", level: "info" });
    },
    disconnect: () => {
      setStatus("disconnected");
      log({ message: "[WS] Disconnected from server", level: "warning" });
    },
    connect_error: (error: Error) => failed(error.message),
    error: (record: { message?: unknown } | null) => failed(record?.message),
    new_order: (value: unknown) => void queueOrder(value, jobs),
  };
  for (const [event, handler] of Object.entries(handlers)) socket.on(event, handler);
  socket.connect();
  return () => {
    socket.disconnect();
    for (const [event, handler] of Object.entries(handlers)) socket.off(event, handler);
  };
}

async function queueOrder(value: unknown, jobs: { getState(): JobStore }): Promise<void> {
  console.log("[WS] New order received", value);
  try {
    const order = await jobOrderSchema.parseAsync(typeof value === "string" ? JSON.parse(value) : value);
    jobs.getState().addPendingJob(order);
    jobs.getState().addLog({ message: `[WS] New job received: ${order.id}`, level: "info" });
  } catch (failure) {
    jobs.getState().addLog({ message: `[WS] Invalid job data: ${failureDescription(failure)}`, level: "error" });
  }
}

/** The validator's list of failed checks, or the failure's own message. */
function failureDescription(failure: unknown): string {
  if (failure instanceof Error && failure.name === "ZodError") return getErrorMessage(failure);
  return failure instanceof Error ? failure.message : String(failure);
}

/** The JSON text of a model type list, the form in which the page compares lists. */
export const modelListText = (types: readonly string[]) => JSON.stringify(types);

/** Sends "register" with the JSON text {"models":[...]}; only on a connected socket. */
export function announceModels(socket: Socket, listText: string, jobs: { getState(): JobStore }): void {
  if (!socket.connected) return;
  const types = JSON.parse(listText) as string[];
  console.log("[WS] Registering models", listText);
  jobs.getState().addLog({ message: `[WS] Enabled ${types.length} models: ${types.join(", ")}`, level: "info" });
  socket.emit("register", JSON.stringify({ models: types }));
}
