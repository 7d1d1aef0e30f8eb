import { describe, expect, it } from "vitest";
import { showMainWindow } from "../../core/startup/show-main-window.ts";
import { preparePage } from "../support/page-fixture.ts";

describe("showMainWindow", () => {
  it("shows, then focuses 100 ms later", async () => {
    const shim = await preparePage();
    await showMainWindow();
    const [show, focus] = shim.calls;
    expect([show!.cmd, focus!.cmd]).toEqual(["plugin:window|show", "plugin:window|set_focus"]);
    expect(show!.args).toEqual({ label: "main" });
    expect(focus!.at - show!.at).toBeGreaterThanOrEqual(95);
  });

  it("skips the focus when showing fails, and reports nothing", async () => {
    const shim = await preparePage({
      commands: {
        "plugin:window|show": () => {
          throw "window not found";
        },
      },
    });
    await expect(showMainWindow()).resolves.toBeUndefined();
    expect(shim.callsOf("plugin:window|set_focus")).toHaveLength(0);
  });
});
