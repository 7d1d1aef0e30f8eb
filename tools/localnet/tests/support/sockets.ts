// Socket.IO clients connected the way the app connects them.
import { io, type Socket } from "socket.io-client";
import { ACCOUNT_SERVICE_NAME } from "../../src/wire.ts";
import type { TestNet } from "./testnet.ts";
import { within } from "./testnet.ts";

export interface SocketOptions {
  auth?: Record<string, unknown>;
  extraHeaders?: Record<string, string>;
  reconnection?: boolean;
}

const open: Socket[] = [];

export function connect(url: string, options: SocketOptions): Socket {
  const socket = io(url, {
    auth: options.auth ?? {},
    extraHeaders: options.extraHeaders ?? {},
    transportOptions: { polling: { extraHeaders: options.extraHeaders ?? {} } },
    transports: ["polling", "websocket"],
    forceNew: true,
    reconnection: options.reconnection ?? true,
    reconnectionDelay: 100,
    reconnectionDelayMax: 200,
    timeout: 5000,
  });
  open.push(socket);
  return socket;
}

/** Closes every socket the tests opened. */
export function closeSockets(): void {
  for (const socket of open.splice(0)) socket.disconnect();
}

export function jobAuth(testNet: TestNet, deviceToken: string | null = "lnt-dev-test"): Record<string, unknown> {
  const { username, password } = testNet.settings.jobSocket;
  return { service: ACCOUNT_SERVICE_NAME, username, password, deviceToken };
}

export function appAuth(testNet: TestNet, deviceToken: string | null): Record<string, unknown> {
  const { username, password } = testNet.settings.appSocket;
  return { service: ACCOUNT_SERVICE_NAME, username, password, deviceToken };
}

export const JOB_HEADERS = {
  "my-platform": "windows",
  "identifier-for-vendor": "0b7c5f2e-1111-4222-8333-444455556666",
  "device-token": "lnt-dev-test",
  "app-version": "0.2.1",
};

export function jobSocket(testNet: TestNet, options: SocketOptions = {}): Socket {
  return connect(testNet.net.urls.jobSocket, { auth: jobAuth(testNet), extraHeaders: JOB_HEADERS, ...options });
}

/** The arguments of the next `event` on `socket`, within a bounded wait. */
export function next(socket: Socket, event: string, ms = 5000): Promise<unknown[]> {
  return within(new Promise((resolve) => socket.once(event, (...args: unknown[]) => resolve(args))), ms, event);
}
