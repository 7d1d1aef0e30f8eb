import { describe, expect, it } from "vitest";
import { getDeviceInfo } from "../../core/store/device-info.ts";
import { secureStore } from "../../core/store/secure-store.ts";
import { DEVICE_UUID, OS_FACTS } from "../support/bridge-shim.ts";
import { preparePage } from "../support/page-fixture.ts";

describe("getDeviceInfo", () => {
  it("lists its twelve fields in order, the identifier first asked", async () => {
    const shim = await preparePage();
    const info = await getDeviceInfo();
    expect(JSON.stringify(info)).toBe(
      JSON.stringify({
        platform: OS_FACTS["plugin:os|platform"],
        arch: OS_FACTS["plugin:os|arch"],
        eol: "\n",
        exeExtension: OS_FACTS["plugin:os|exe_extension"],
        family: OS_FACTS["plugin:os|family"],
        hostname: OS_FACTS["plugin:os|hostname"],
        locale: OS_FACTS["plugin:os|locale"],
        type: OS_FACTS["plugin:os|os_type"],
        version: OS_FACTS["plugin:os|version"],
        isPhysicalDevice: false,
        device: null,
        identifierForVendor: DEVICE_UUID,
      }),
    );
    expect(shim.calls[0]!.cmd).toBe("get_device_uuid");
  });

  it.each([
    ["windows", "\r\n"],
    ["unix", "\n"],
  ])("on the %s family the line ending is %j", async (family, eol) => {
    await preparePage({ commands: { "plugin:os|family": () => family } });
    expect((await getDeviceInfo()).eol).toBe(eol);
  });

  it("gives a missing locale as null", async () => {
    await preparePage({ commands: { "plugin:os|locale": () => null } });
    expect((await getDeviceInfo()).locale).toBeNull();
  });

  it.each(["get_device_uuid", "plugin:os|hostname", "plugin:os|family"])("rejects when %s fails", async (cmd) => {
    await preparePage({
      commands: {
        [cmd]: () => {
          throw "not available";
        },
      },
    });
    await expect(getDeviceInfo()).rejects.toBe("not available");
  });
});

describe("secureStore", () => {
  it("stores, replaces and removes records; an absent one reads null and removes without error", async () => {
    const shim = await preparePage();
    await secureStore.init();
    expect(await secureStore.getRecord("device")).toBeNull();
    await expect(secureStore.deleteRecord("device")).resolves.toBeUndefined();
    await secureStore.insertRecord("accessToken", "t1");
    await secureStore.insertRecord("accessToken", "t2");
    expect(await secureStore.getRecord("accessToken")).toBe("t2");
    await secureStore.deleteRecord("accessToken");
    expect(await secureStore.getRecord("accessToken")).toBeNull();
    expect(window.localStorage.length).toBe(0);
    expect(shim.calls.map((call) => call.cmd)).toContain("plugin:secure-store|set");
  });
});
