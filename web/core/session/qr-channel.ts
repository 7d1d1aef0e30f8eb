// The QR-login channel of one showing of the QR panel: opened when the panel mounts, its four
// subscriptions removed and the connection closed when the panel goes.
import { useEffect, useEffectEvent } from "react";
import { envConfig } from "../env-config.ts";
import { SocketClient } from "../socket/socket-client.ts";
import { qrLoginToken } from "./login-qr.ts";

export function useQrLoginChannel(onToken: (token: string) => void): void {
  const handler = useEffectEvent(onToken);

  useEffect(() => {
    const config = envConfig();
    const { socket } = new SocketClient(config.APP_SOCKET_URL, config.APP_SOCKET_USERNAME, config.APP_SOCKET_PASSWORD);
    const onConnect = () => console.log("connected");
    const onDisconnect = () => console.log("disconnected");
    const onError = (payload: unknown) => console.error("error", payload);
    const onLogin = (payload: unknown) => {
      const token = qrLoginToken(payload);
      if (token !== undefined) handler(token);
    };
    socket.on("connect", onConnect);
    socket.on("disconnect", onDisconnect);
    socket.on("error", onError);
    socket.on("login_qr_response", onLogin);
    return () => {
      socket.off("connect", onConnect);
      socket.off("disconnect", onDisconnect);
      socket.off("error", onError);
      socket.off("login_qr_response", onLogin);
      socket.disconnect();
    };
  }, []);
}
