import { describe, expect, it, vi } from "vitest";
import type { AppConfig, MemberInfo } from "../../core/http/backend-records.ts";
import { prepareApp, type PrepareCalls } from "../../core/startup/prepare-app.ts";
import { useAppStore } from "../../core/store/app-store.ts";
import { preparePage } from "../support/page-fixture.ts";

const appConfig: AppConfig = {
  information: { facebook: "", x: "", youtube: "", telegramGlobalChannel: "" },
  aboutUsWebviewUrl: { tabAboutUs: "" },
};
const member: MemberInfo = { accountId: 7, memberInfo: { fullName: "N", email: "n@x.test", phone: "", avatar: "" } };

function calls(device: unknown): PrepareCalls {
  return {
    registerDevice: vi.fn(async () => ({ device }) as { device: string }),
    getAppConfig: vi.fn(async () => appConfig),
    getMemberInfo: vi.fn(async () => member),
  };
}

describe("prepareApp", () => {
  it.each([[""], [undefined], [42]])(
    "refuses a registration answer without a device token (%j) and stores nothing",
    async (device) => {
      const shim = await preparePage();
      await expect(prepareApp(calls(device))).rejects.toThrow("no device token");
      expect(shim.secureRecords.has("device")).toBe(false);
      expect(useAppStore.getState().device).toBeNull();
    },
  );

  it("treats an empty stored device or token as none", async () => {
    await preparePage({ secureRecords: { device: "", accessToken: "" } });
    const steps = calls("device-new");
    await prepareApp(steps);
    expect(steps.registerDevice).toHaveBeenCalledOnce();
    expect(steps.getMemberInfo).not.toHaveBeenCalled();
    expect(useAppStore.getState()).toMatchObject({ device: "device-new", accessToken: null });
  });

  it("a run again after a failure keeps the token of a login made meanwhile", async () => {
    await preparePage({ secureRecords: { device: "device-1" } });
    useAppStore.setState({ accessToken: "token-from-login" });
    await prepareApp(calls("unused"));
    expect(useAppStore.getState().accessToken).toBe("token-from-login");
  });
});
