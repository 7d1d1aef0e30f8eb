// The QR-login server: the mobile app's scan becomes "login_qr_response" on the node's socket.
import type { Server as HttpServer } from "node:http";
import type { Server } from "socket.io";
import type { FaultTable } from "../faults.ts";
import type { Recorder } from "../record.ts";
import { isRecord } from "../shape.ts";
import type { SocketAccount } from "./auth.ts";
import { openChannel, recordEvent } from "./channel.ts";

export class AppChannel {
  readonly io: Server;

  constructor(
    httpServer: HttpServer,
    account: SocketAccount,
    private readonly recorder: Recorder,
    faults: FaultTable,
  ) {
    this.io = openChannel(httpServer, { name: "app-socket", account, recorder, faults, pollingHeaders: [] });
  }

  /** Sends the login to the sockets of `deviceToken` (every socket when undefined); answers how many got it. */
  loginQr(accessToken: string, deviceToken: string | undefined): number {
    const sockets = [...this.io.of("/").sockets.values()].filter((socket) => {
      const auth: unknown = socket.handshake.auth;
      return deviceToken === undefined || (isRecord(auth) && auth.deviceToken === deviceToken);
    });
    const payload = { accessToken };
    for (const socket of sockets) {
      socket.emit("login_qr_response", payload);
      recordEvent(this.recorder, "app-socket", socket, "EMIT", "login_qr_response", [payload]);
    }
    return sockets.length;
  }

  connectedCount(): number {
    return this.io.of("/").sockets.size;
  }
}
