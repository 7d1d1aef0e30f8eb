// Configures analytics 100 ms after the preparation has ended and after every later change of
// the member, the device description or the version; a change within the wait starts it again.
import { useEffect } from "react";
import { useAppStore } from "../store/app-store.ts";
import { analytics } from "./analytics.ts";

export const ANALYTICS_CONFIGURE_DELAY_MS = 100;

export function useAnalyticsConfiguration(isLoading: boolean): void {
  const memberInfo = useAppStore((state) => state.memberInfo);
  const deviceInfo = useAppStore((state) => state.deviceInfo);
  const appVersion = useAppStore((state) => state.appVersion);

  useEffect(() => {
    if (isLoading) return undefined;
    const timer = setTimeout(() => {
      analytics.configure({
        ...(memberInfo ? { user_id: memberInfo.accountId } : {}),
        ...(deviceInfo ? { client_id: deviceInfo.identifierForVendor } : {}),
        ...(appVersion ? { app_version: appVersion } : {}),
      });
    }, ANALYTICS_CONFIGURE_DELAY_MS);
    return () => clearTimeout(timer);
  }, [isLoading, memberInfo, deviceInfo, appVersion]);
}
