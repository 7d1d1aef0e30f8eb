import { act } from "react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { MENU_EVENT, TRAY_EVENT } from "../../core/bridge/tray.ts";
import { i18n } from "../../core/i18n/i18n.ts";
import { checkUpdateRef } from "../../pages/updates/check-update-ref.ts";
import { SystemTray } from "../../pages/tray/SystemTray.tsx";
import type { BridgeShim } from "../support/bridge-shim.ts";
import { preparePage } from "../support/page-fixture.ts";
import { renderView, unmountViews } from "../support/render-view.tsx";
import { TrayFake, WINDOW_ICON } from "../support/tray-fake.ts";

let shim: BridgeShim;
let tray: TrayFake;
const ENGLISH = ["Show window", "Check for updates", "—", "Quit"];

beforeEach(async () => {
  tray = new TrayFake();
  shim = await preparePage({ commands: tray.commands() });
});
afterEach(async () => {
  unmountViews();
  checkUpdateRef.current = null;
  await i18n.changeLanguage("en-US");
  vi.restoreAllMocks();
});

/** Lets the tray's queued set-ups and closings finish. */
const trayWorkDone = () => act(() => vi.waitFor(() => expect(shim.calls.at(-1)?.cmd).toMatch(/set_menu|close/)));

describe("the tray icon", () => {
  it("is created with its options and the four menu entries", async () => {
    await renderView(<SystemTray />);
    await vi.waitFor(() => expect(tray.openTrays()).toEqual([{ id: "main", texts: ENGLISH }]));
    const [options] = [...tray.trays.values()];
    expect(options).toMatchObject({
      id: "main",
      icon: WINDOW_ICON,
      title: "Kelu AI",
      tooltip: "Kelu AI",
      showMenuOnLeftClick: false,
    });
    expect(options!.menuSet).toBe(options!.menu);
    expect(options!.menuItems).toEqual([
      { id: "show_window", text: "Show window" },
      { id: "check_for_updates", text: "Check for updates" },
      { item: "Separator" },
      { item: "Quit", text: "Quit" },
    ]);
  });

  it("is replaced when the language changes, leaving exactly one icon 'main'", async () => {
    await renderView(<SystemTray />);
    await vi.waitFor(() => expect(tray.openTrays()).toHaveLength(1));
    await act(async () => {
      await i18n.changeLanguage("de-DE");
    });
    await vi.waitFor(() => expect(tray.openTrays()[0]?.texts[0]).toBe(i18n.t("tray.label.show_window")));
    expect(i18n.t("tray.label.show_window")).not.toBe("Show window");
    expect(tray.openTrays()).toHaveLength(1);
  });

  it("closes an icon 'main' left from before, and its own icon when unmounted", async () => {
    const left = tray.commands()["plugin:tray|new"]!({
      options: { id: "main", icon: WINDOW_ICON, title: "", tooltip: "", menu: 0, showMenuOnLeftClick: false },
    }) as number;
    const view = await renderView(<SystemTray />);
    await vi.waitFor(() => expect(tray.openTrays()).toEqual([{ id: "main", texts: ENGLISH }]));
    expect(tray.trays.has(left)).toBe(false);
    view.unmount();
    await vi.waitFor(() => expect(tray.trays.size).toBe(0));
  });

  it("is not created when the application has no window icon", async () => {
    shim = await preparePage({ commands: { ...tray.commands(), "plugin:app|default_window_icon": () => null } });
    await renderView(<SystemTray />);
    await vi.waitFor(() => expect(shim.callsOf("plugin:app|default_window_icon")).toHaveLength(1));
    await trayWorkDoneOrIdle();
    expect(shim.callsOf("plugin:tray|new")).toEqual([]);
    expect(tray.menus.size).toBe(0);
  });

  it("keeps no menu of its own open: each icon holds the menu it shows", async () => {
    await renderView(<SystemTray />);
    await vi.waitFor(() => expect(tray.openTrays()).toEqual([{ id: "main", texts: ENGLISH }]));
    for (const language of ["de-DE", "en-US"]) {
      await act(async () => {
        await i18n.changeLanguage(language);
      });
      await vi.waitFor(() => expect(tray.openTrays()[0]?.texts[0]).toBe(i18n.t("tray.label.show_window")));
      await trayWorkDoneOrIdle();
      expect(tray.menus.size).toBe(0);
    }
    expect(shim.callsOf("plugin:menu|new")).toHaveLength(3);
  });
});

describe("the tray's pointer and menu", () => {
  beforeEach(async () => {
    await renderView(<SystemTray />);
    await vi.waitFor(() => expect(shim.listenerCount(TRAY_EVENT) + shim.listenerCount(MENU_EVENT)).toBe(2));
    await trayWorkDone();
    shim.calls.length = 0;
  });

  const windowCalls = () => shim.calls.map((call) => call.cmd).filter((cmd) => cmd.startsWith("plugin:window|"));

  it.each<[string, string, unknown, string[]]>([
    [
      "a left click shows and then focuses the window",
      TRAY_EVENT,
      { id: "main", button: "Left" },
      ["show", "set_focus"],
    ],
    ["a right click leaves the window alone", TRAY_EVENT, { id: "main", button: "Right" }, []],
    ["an event without a button is ignored", TRAY_EVENT, { id: "main" }, []],
    ["'Show window' shows and then focuses the window", MENU_EVENT, { id: "show_window" }, ["show", "set_focus"]],
  ])("%s", async (_, event, payload, expected) => {
    vi.spyOn(console, "log").mockImplementation(() => {});
    shim.emit(event, payload);
    await vi.waitFor(() => expect(windowCalls()).toEqual(expected.map((cmd) => `plugin:window|${cmd}`)));
  });

  it("'Check for updates' shows the window and runs a manual check", async () => {
    const checks: (boolean | undefined)[] = [];
    checkUpdateRef.current = { checkForAppUpdates: async (manual) => void checks.push(manual) };
    shim.emit(MENU_EVENT, { id: "check_for_updates" });
    expect(checks).toEqual([true]);
    await vi.waitFor(() => expect(windowCalls()).toEqual(["plugin:window|show", "plugin:window|set_focus"]));
  });
});

/** Waits until the tray's set-up has stopped asking the shell anything. */
async function trayWorkDoneOrIdle(): Promise<void> {
  let count = -1;
  await vi.waitFor(() => {
    const now = shim.calls.length;
    const steady = now === count;
    count = now;
    expect(steady).toBe(true);
  });
}
