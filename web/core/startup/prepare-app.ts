// The preparation sequence of the start-up: fills the application store with the version, the
// packaged-install flag, the device description, the stored session, the registered device, the
// backend's application configuration and the member record.
import { nativeCommands } from "../bridge/native-commands.ts";
import { shellApp } from "../bridge/shell-services.ts";
import type { AppConfig, DeviceRegistration, MemberInfo } from "../http/backend-records.ts";
import { useAppStore } from "../store/app-store.ts";
import { getDeviceInfo } from "../store/device-info.ts";
import { secureStore } from "../store/secure-store.ts";

/** The backend calls of the sequence. */
export interface PrepareCalls {
  registerDevice(): Promise<DeviceRegistration>;
  getAppConfig(): Promise<AppConfig>;
  getMemberInfo(): Promise<MemberInfo>;
}

/**
 * Runs the sequence; rejects at the first failing step, leaving what the steps before it stored.
 * A run after a failed one starts again from the top and keeps a session token that a login put
 * into the store meanwhile.
 */
export async function prepareApp(calls: PrepareCalls): Promise<void> {
  const store = useAppStore.getState();
  const [appVersion, isMSIX] = await Promise.all([shellApp.version(), nativeCommands.isMSIX()]);
  store.setAppVersion(appVersion);
  store.setIsMSIX(isMSIX);

  await secureStore.init();
  const deviceInfo = await getDeviceInfo();
  const storedDevice = await secureStore.getRecord("device");
  const storedToken = await secureStore.getRecord("accessToken");
  store.setDeviceInfo(deviceInfo);
  store.setAccessToken(useAppStore.getState().accessToken ?? (storedToken || null));

  let device = storedDevice;
  if (!device) {
    device = (await calls.registerDevice()).device;
    if (typeof device !== "string" || device === "") {
      throw new Error("The device registration answered no device token");
    }
    await secureStore.insertRecord("device", device);
  }
  store.setDevice(device);

  store.setAppConfig(await calls.getAppConfig());
  if (storedToken) store.setMemberInfo(await calls.getMemberInfo());
}
