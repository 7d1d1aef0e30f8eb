import { beforeEach, describe, expect, it } from "vitest";
import { initialAppState, useAppStore, type AppState } from "../../core/store/app-store.ts";
import { updateOffer } from "../support/update-offer.ts";

const member = { accountId: 42, memberInfo: { fullName: "A", email: "a@b.c", phone: "1", avatar: "" } };

const filled: AppState = {
  appVersion: "0.2.1",
  deviceInfo: {
    platform: "linux",
    arch: "x86_64",
    eol: "\n",
    exeExtension: "",
    family: "unix",
    hostname: "h",
    locale: null,
    type: "linux",
    version: "12",
    isPhysicalDevice: false,
    device: null,
    identifierForVendor: "id",
  },
  accessToken: "token-1",
  device: "device-1",
  appConfig: {
    information: { facebook: "", x: "", youtube: "", telegramGlobalChannel: "" },
    aboutUsWebviewUrl: { tabAboutUs: "" },
  },
  memberInfo: member,
  memberBalance: 12.5,
  isMSIX: true,
  hasPendingUpdateInstall: updateOffer("0.2.2"),
  hasUpdate: true,
};

describe("useAppStore", () => {
  beforeEach(() => useAppStore.setState(initialAppState));

  it("clearStore ends the session and keeps everything else", () => {
    useAppStore.setState(filled);
    useAppStore.getState().clearStore();
    const { clearStore: _clear, increaseMemberBalance: _increase, ...state } = useAppStore.getState();
    const kept = Object.fromEntries(Object.entries(state).filter(([name]) => !name.startsWith("set")));
    expect(kept).toEqual({ ...filled, accessToken: null, memberInfo: null });
  });

  it("counts every balance increase", () => {
    useAppStore.getState().setMemberBalance(1);
    useAppStore.getState().increaseMemberBalance(2.5);
    useAppStore.getState().increaseMemberBalance(0.5);
    expect(useAppStore.getState().memberBalance).toBe(4);
  });

  it("tells subscribers after each change", () => {
    const seen: (string | null)[] = [];
    const unsubscribe = useAppStore.subscribe((state) => seen.push(state.accessToken));
    useAppStore.getState().setAccessToken("t");
    useAppStore.getState().clearStore();
    unsubscribe();
    expect(seen).toEqual(["t", null]);
  });
});
