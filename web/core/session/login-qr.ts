// The QR code of the QR login: issued by the backend for this device, shown with a fixed prefix,
// valid for 39 s.
import { useQuery } from "@tanstack/react-query";
import { useEffect, useState } from "react";
import { postForData } from "../http/start-up-calls.ts";

export const QR_EXPIRY_MS = 39_000;

/** What the mobile application reads before the device's code. */
export const QR_TEXT_PREFIX = "plimso-login:";

export interface LoginQr {
  deviceQRCode?: string;
}

export async function getLoginQr(): Promise<LoginQr> {
  return (await postForData<{ data: LoginQr }>("/v2/api/init/get-qr", {})).data;
}

export const useGetLoginQr = () => useQuery({ queryKey: ["login-qr"], queryFn: getLoginQr });

export function qrCodeText(deviceQRCode: string): string {
  return QR_TEXT_PREFIX + deviceQRCode;
}

/** The access token of a "login_qr_response" payload, or undefined when it holds none. */
export function qrLoginToken(payload: unknown): string | undefined {
  if (typeof payload !== "object" || payload === null) return undefined;
  const token = (payload as { accessToken?: unknown }).accessToken;
  return typeof token === "string" && token !== "" ? token : undefined;
}

/** Whether the code that arrived at `arrivedAt` (epoch ms; 0 before any) has expired; a newer code starts again. */
export function useQrExpiry(arrivedAt: number): boolean {
  const [expired, setExpired] = useState(false);
  useEffect(() => {
    if (arrivedAt === 0) return undefined;
    const remaining = QR_EXPIRY_MS - (Date.now() - arrivedAt);
    // eslint-disable-next-line react-hooks/set-state-in-effect -- whether a code has expired is read from the clock when the code arrives
    setExpired(remaining <= 0);
    if (remaining <= 0) return undefined;
    const timer = setTimeout(() => setExpired(true), remaining);
    return () => clearTimeout(timer);
  }, [arrivedAt]);
  return expired;
}
