import { act } from "react";
import { Route, Routes } from "react-router-dom";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { i18n } from "../../core/i18n/i18n.ts";
import { askPopupRef, profilePopupRef, type AskPopupOptions } from "../../core/popups/app-popups.ts";
import { useAppStore } from "../../core/store/app-store.ts";
import { CLOSE_REQUESTED_EVENT } from "../../pages/main/close-request.ts";
import { INITIAL_WORK_STATUS } from "../../pages/main/main-page-context.tsx";
import { MainIndexPage } from "../../pages/main/MainIndexPage.tsx";
import { MainPageLayout } from "../../pages/main/MainPageLayout.tsx";
import { Sidebar } from "../../pages/main/Sidebar.tsx";
import { useCloseRequest } from "../../pages/main/useCloseRequest.ts";
import type { BridgeShim } from "../support/bridge-shim.ts";
import { OFFLINE_CONFIG, preparePage } from "../support/page-fixture.ts";
import { click, renderView, unmountViews } from "../support/render-view.tsx";

const member = (avatar: string) => ({
  accountId: 7,
  memberInfo: { fullName: "Ada Node", email: "ada@localnet.test", phone: "", avatar },
});

let shim: BridgeShim;
beforeEach(async () => {
  shim = await preparePage({ commands: { "plugin:window|hide": () => null, "plugin:process|exit": () => null } });
});
afterEach(async () => {
  unmountViews();
  askPopupRef.current = null;
  profilePopupRef.current = null;
  await i18n.changeLanguage("en-US");
  vi.restoreAllMocks();
});

describe("the main shell's routes", () => {
  const shell = (
    <Routes>
      <Route path="/login/qr" element={<p>login page</p>} />
      <Route path="/main" element={<MainPageLayout useWorkLoop={() => INITIAL_WORK_STATUS} />}>
        <Route index element={<MainIndexPage />} />
        <Route path="train-ai" element={<p>dashboard</p>} />
        <Route path="settings" element={<p>settings page</p>} />
      </Route>
    </Routes>
  );

  it.each<[string, boolean, string, string]>([
    ["/main with a member", true, "/main", "/main/train-ai"],
    ["any path under /main without a member", false, "/main/settings", "/login/qr"],
    ["/main without a member", false, "/main", "/login/qr"],
  ])("%s", async (_, signedIn, path, landing) => {
    vi.spyOn(console, "error").mockImplementation(() => {});
    useAppStore.setState({ memberInfo: signedIn ? member("") : null });
    const view = await renderView(shell, { path });
    expect(view.path()).toBe(landing);
  });

  it("shows the settings page with no sidebar entry active, and leaves when the member goes", async () => {
    vi.spyOn(console, "error").mockImplementation(() => {});
    useAppStore.setState({ memberInfo: member("") });
    const view = await renderView(shell, { path: "/main/settings" });
    expect(view.text()).toContain("settings page");
    expect(view.container.querySelectorAll(".menu-item--active")).toHaveLength(0);
    await act(async () => useAppStore.setState({ memberInfo: null }));
    expect(view.path()).toBe("/login/qr");
    expect(view.container.querySelector(".sidebar")).toBeNull();
  });
});

describe("Sidebar", () => {
  it("marks the entry of the exact path, and its entries navigate", async () => {
    const view = await renderView(<Sidebar />, { path: "/main/train-ai" });
    const ids = [...view.container.querySelectorAll(".menu-item")].map((item) => [item.id, item.textContent]);
    expect(ids).toEqual([
      ["tab-menu-train-ai", "Train AI"],
      ["tab-menu-manage-models", "Models"],
    ]);
    expect(view.container.querySelector(".menu-item--active")!.id).toBe("tab-menu-train-ai");
    await click(view.container.querySelector("#tab-menu-manage-models"));
    expect(view.path()).toBe("/main/manage-models");
    expect(view.container.querySelector(".menu-item--active")!.id).toBe("tab-menu-manage-models");
  });

  it.each<[string, string | undefined, boolean]>([
    ["production", "PRODUCTION", false],
    ["another environment", "DEVELOPMENT", true],
    ["no configuration", undefined, true],
  ])("BETA badge in %s: %s", async (_, env, shown) => {
    window.config =
      env === undefined ? (undefined as unknown as typeof window.config) : { ...OFFLINE_CONFIG, ENV: env };
    const view = await renderView(<Sidebar />);
    expect(view.container.querySelector('[aria-label="BETA"]') !== null).toBe(shown);
  });

  it("shows the avatar, falls back to the default picture and opens the profile menu", async () => {
    const open = vi.fn();
    profilePopupRef.current = { open, close: () => {} };
    useAppStore.setState({ memberInfo: member("http://127.0.0.1:9/broken.png") });
    const view = await renderView(<Sidebar />);
    const avatar = view.container.querySelector<HTMLImageElement>(".sidebar__avatar img")!;
    expect(avatar.alt).toBe("Ada Node");
    expect(avatar.getAttribute("src")).toBe("http://127.0.0.1:9/broken.png");
    await act(async () => avatar.dispatchEvent(new Event("error")));
    expect(avatar.getAttribute("src")).toBe("/assets/default-avatar-CcgEy0_5.png");
    await click(view.container.querySelector(".sidebar__avatar"));
    expect(open).toHaveBeenCalledOnce();
  });

  it("an empty avatar address shows the default picture; no member shows no avatar", async () => {
    useAppStore.setState({ memberInfo: member("") });
    const view = await renderView(<Sidebar />);
    expect(view.container.querySelector(".sidebar__avatar img")!.getAttribute("src")).toBe(
      "/assets/default-avatar-CcgEy0_5.png",
    );
    await act(async () => useAppStore.setState({ memberInfo: null }));
    expect(view.container.querySelector(".sidebar__avatar")).toBeNull();
  });
});

describe("the close request", () => {
  function CloseRequestHost() {
    useCloseRequest();
    return null;
  }

  /** Answers every question with the next of `answers`, recording the questions. */
  function askWith(...answers: (string | undefined)[]): AskPopupOptions[] {
    const asked: AskPopupOptions[] = [];
    askPopupRef.current = {
      ask: async (options) => {
        asked.push(options);
        return answers.shift();
      },
    };
    return asked;
  }

  const shellCalls = () =>
    shim.calls.map((call) => call.cmd).filter((cmd) => cmd !== "plugin:event|listen" && cmd !== "load_env_config");

  async function closeButton(): Promise<void> {
    await act(async () => shim.emit(CLOSE_REQUESTED_EVENT, null));
    await act(async () => {});
  }

  it("focuses the window, then asks with the three buttons in order", async () => {
    const asked = askWith("cancel");
    await renderView(<CloseRequestHost />);
    await vi.waitFor(() => expect(shim.listenerCount(CLOSE_REQUESTED_EVENT)).toBe(1));
    await closeButton();
    expect(asked).toEqual([
      {
        title: "Exit application",
        message: "Do you want to close the application completely or hide it to the system tray?",
        buttons: [
          { id: "close", label: "Exit completely", className: "close-request__exit" },
          { id: "hide", label: "Hide to tray", className: "close-request__hide" },
          { id: "cancel", label: "Cancel" },
        ],
      },
    ]);
    expect(shellCalls()).toEqual(["plugin:window|set_focus"]);
  });

  it.each<[string | undefined, string[], Record<string, unknown> | undefined]>([
    ["close", ["plugin:window|set_focus", "plugin:process|exit"], { code: 0 }],
    ["hide", ["plugin:window|set_focus", "plugin:window|hide"], { label: "main" }],
    ["cancel", ["plugin:window|set_focus"], undefined],
    [undefined, ["plugin:window|set_focus"], undefined],
  ])("the answer %s", async (answer, calls, lastArgs) => {
    askWith(answer);
    await renderView(<CloseRequestHost />);
    await vi.waitFor(() => expect(shim.listenerCount(CLOSE_REQUESTED_EVENT)).toBe(1));
    await closeButton();
    expect(shellCalls()).toEqual(calls);
    if (lastArgs !== undefined) expect(shim.calls.at(-1)!.args).toEqual(lastArgs);
  });

  it("a window that cannot be focused drops the request", async () => {
    shim = await preparePage({
      commands: {
        "plugin:window|set_focus": () => {
          throw "window gone";
        },
      },
    });
    const asked = askWith("close");
    await renderView(<CloseRequestHost />);
    await vi.waitFor(() => expect(shim.listenerCount(CLOSE_REQUESTED_EVENT)).toBe(1));
    await closeButton();
    expect(asked).toEqual([]);
    expect(shim.callsOf("plugin:process|exit")).toEqual([]);
  });

  it("a failed hide or exit raises nothing", async () => {
    shim = await preparePage({
      commands: {
        "plugin:process|exit": () => {
          throw "no process service";
        },
      },
    });
    askWith("close");
    const failures = vi.fn();
    window.addEventListener("unhandledrejection", failures);
    await renderView(<CloseRequestHost />);
    await vi.waitFor(() => expect(shim.listenerCount(CLOSE_REQUESTED_EVENT)).toBe(1));
    await closeButton();
    expect(shim.callsOf("plugin:process|exit")).toHaveLength(1);
    window.removeEventListener("unhandledrejection", failures);
    expect(failures).not.toHaveBeenCalled();
  });

  it("follows the language and stops listening on unmount", async () => {
    i18n.addResourceBundle("de-DE", "translation", { "window.label.exit_application": "Anwendung beenden" }, true);
    const asked = askWith("cancel");
    const view = await renderView(<CloseRequestHost />);
    await vi.waitFor(() => expect(shim.listenerCount(CLOSE_REQUESTED_EVENT)).toBe(1));
    await act(async () => {
      await i18n.changeLanguage("de-DE");
    });
    await vi.waitFor(() => expect(shim.listenerCount(CLOSE_REQUESTED_EVENT)).toBe(1));
    await closeButton();
    expect(asked.map((question) => question.title)).toEqual(["Anwendung beenden"]);
    view.unmount();
    expect(shim.listenerCount(CLOSE_REQUESTED_EVENT)).toBe(0);
  });
});
