// The page's one way of opening a Socket.IO channel to the network's servers. Every client opens
// a connection of its own; its auth record and headers are fixed at construction.
import { io, type Socket } from "socket.io-client";
import { envConfig } from "../env-config.ts";
import { useAppStore } from "../store/app-store.ts";

/** The payload of the CONNECT of namespace "/", members in this order. */
export interface SocketAuth {
  service: string;
  username: string;
  password: string;
  deviceToken: string | null;
}

/** The header whose value the console line leaves out. */
const SECRET_HEADER = "device-token";

export class SocketClient {
  private readonly _socket: Socket;

  constructor(
    url: string,
    username: string,
    password: string,
    autoConnect = true,
    extraHeaders: Record<string, string> = {},
  ) {
    console.log("[WS] Extra headers", withoutSecret(extraHeaders));
    const auth: SocketAuth = {
      service: envConfig().ACCOUNT_SERVICE_NAME,
      username,
      password,
      deviceToken: useAppStore.getState().device,
    };
    this._socket = io(url, {
      forceNew: true,
      transports: ["polling", "websocket"],
      path: "/socket.io",
      autoConnect,
      reconnection: true,
      reconnectionAttempts: Infinity,
      reconnectionDelay: 1000,
      reconnectionDelayMax: 5000,
      randomizationFactor: 0.5,
      timeout: 20_000,
      extraHeaders,
      transportOptions: { polling: { extraHeaders } },
      auth,
    });
    if (autoConnect) console.log("[WS] Connecting to", url);
  }

  get socket(): Socket {
    return this._socket;
  }
}

function withoutSecret(headers: Record<string, string>): Record<string, string> {
  const shown = { ...headers };
  delete shown[SECRET_HEADER];
  return shown;
}
