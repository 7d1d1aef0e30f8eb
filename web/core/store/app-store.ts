// The application store: the running page's identity, session and update state. Not persisted;
// what must survive a restart is in the secure store.
import { create } from "zustand";
import type { UpdateOffer } from "../bridge/self-update.ts";
import type { AppConfig, MemberInfo } from "../http/backend-records.ts";
import type { DeviceInfo } from "./device-info.ts";

/** A downloaded update waiting to be installed. */
export type PendingUpdateInstall = UpdateOffer;

export interface AppState {
  appVersion: string | null;
  deviceInfo: DeviceInfo | null;
  accessToken: string | null;
  device: string | null;
  appConfig: AppConfig | null;
  memberInfo: MemberInfo | null;
  memberBalance: number;
  isMSIX: boolean;
  hasPendingUpdateInstall: PendingUpdateInstall | null;
  /** Undefined before the first update check. */
  hasUpdate: boolean | undefined;
}

export interface AppActions {
  setAppVersion(appVersion: string | null): void;
  setDeviceInfo(deviceInfo: DeviceInfo | null): void;
  setAccessToken(accessToken: string | null): void;
  setDevice(device: string | null): void;
  setAppConfig(appConfig: AppConfig | null): void;
  setMemberInfo(memberInfo: MemberInfo | null): void;
  setMemberBalance(memberBalance: number): void;
  setIsMSIX(isMSIX: boolean): void;
  setHasPendingUpdateInstall(hasPendingUpdateInstall: PendingUpdateInstall | null): void;
  setHasUpdate(hasUpdate: boolean | undefined): void;
  /** Ends the session: token and member record to null, everything else kept. */
  clearStore(): void;
  increaseMemberBalance(amount: number): void;
}

export const initialAppState: AppState = {
  appVersion: null,
  deviceInfo: null,
  accessToken: null,
  device: null,
  appConfig: null,
  memberInfo: null,
  memberBalance: 0,
  isMSIX: false,
  hasPendingUpdateInstall: null,
  hasUpdate: undefined,
};

export const useAppStore = create<AppState & AppActions>()((set) => ({
  ...initialAppState,
  setAppVersion: (appVersion) => set({ appVersion }),
  setDeviceInfo: (deviceInfo) => set({ deviceInfo }),
  setAccessToken: (accessToken) => set({ accessToken }),
  setDevice: (device) => set({ device }),
  setAppConfig: (appConfig) => set({ appConfig }),
  setMemberInfo: (memberInfo) => set({ memberInfo }),
  setMemberBalance: (memberBalance) => set({ memberBalance }),
  setIsMSIX: (isMSIX) => set({ isMSIX }),
  setHasPendingUpdateInstall: (hasPendingUpdateInstall) => set({ hasPendingUpdateInstall }),
  setHasUpdate: (hasUpdate) => set({ hasUpdate }),
  clearStore: () => set({ accessToken: null, memberInfo: null }),
  increaseMemberBalance: (amount) => set((state) => ({ memberBalance: state.memberBalance + amount })),
}));
