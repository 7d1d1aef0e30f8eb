import { act } from "react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { DOWNLOAD_EVENT, type UpdateOffer } from "../../core/bridge/self-update.ts";
import { i18n } from "../../core/i18n/i18n.ts";
import { askPopupRef } from "../../core/popups/app-popups.ts";
import { AskPopup } from "../../pages/popups/AskPopup.tsx";
import { useAppStore } from "../../core/store/app-store.ts";
import { checkUpdateRef } from "../../pages/updates/check-update-ref.ts";
import { CheckAndDownloadUpdate } from "../../pages/updates/CheckAndDownloadUpdate.tsx";
import { CHECK_INTERVAL_MS, FIRST_CHECK_DELAY_MS } from "../../pages/updates/updater.ts";
import { useJobStore } from "../../work/jobs/job-store.ts";
import type { BridgeShim } from "../support/bridge-shim.ts";
import { deferred } from "../support/deferred.ts";
import { jobOrder } from "../support/jobs.ts";
import { preparePage } from "../support/page-fixture.ts";
import { click, renderView, unmountViews, type RenderedView } from "../support/render-view.tsx";
import { updateOffer } from "../support/update-offer.ts";

let shim: BridgeShim;
let answer: () => Promise<UpdateOffer | null>;
let download: () => Promise<null>;

beforeEach(async () => {
  answer = () => Promise.resolve(null);
  download = () => Promise.resolve(null);
  shim = await preparePage({
    commands: {
      "plugin:updater|check": () => answer(),
      "plugin:updater|download": () => download(),
      "plugin:updater|install": () => null,
    },
  });
  useJobStore.setState({ pendingJobs: [] });
});
afterEach(async () => {
  unmountViews();
  vi.useRealTimers();
  askPopupRef.current = null;
  await i18n.changeLanguage("en-US");
});

const dialog = (view: RenderedView) => view.container.querySelector('[role="dialog"]');
const title = (view: RenderedView) => view.container.querySelector("#update-dialog-title")?.textContent ?? null;
const buttons = (view: RenderedView) =>
  [...(dialog(view)?.querySelectorAll("button") ?? [])].map((button) => button.textContent);
const bar = (view: RenderedView) => view.container.querySelector('[role="progressbar"]')?.getAttribute("aria-valuenow");
const button = (view: RenderedView, label: string) =>
  [...view.container.querySelectorAll("button")].find((element) => element.textContent === label);
const manualCheck = () => act(() => checkUpdateRef.current!.checkForAppUpdates(true));

describe("the update dialog", () => {
  it("walks through its states: checking, latest, offered, downloading, installing, pending", async () => {
    const view = await renderView(<CheckAndDownloadUpdate />);
    expect(dialog(view)).toBeNull();

    const checked = deferred<UpdateOffer | null>();
    answer = () => checked.promise;
    let check: Promise<void> | undefined;
    await act(async () => {
      check = checkUpdateRef.current!.checkForAppUpdates(true);
    });
    await act(async () => {
      checked.resolve(null);
      await check;
    });
    expect(title(view)).toBe("You are using the latest version");
    expect(view.container.querySelector(".update-dialog__title--centred")).not.toBeNull();
    expect(buttons(view)).toEqual(["Close"]);

    const again = deferred<UpdateOffer | null>();
    answer = () => again.promise;
    await act(async () => {
      check = checkUpdateRef.current!.checkForAppUpdates(true);
    });
    expect(title(view)).toBe("Checking for updates...");
    const offer = updateOffer("2.0", { body: "\nFaster start\nFewer crashes\n" });
    await act(async () => {
      again.resolve(offer);
      await check;
    });
    expect(title(view)).toBe("New version available 2.0");
    expect(view.container.querySelector(".update-dialog__notes")?.textContent).toBe("Faster start\nFewer crashes");
    expect(buttons(view)).toEqual(["Update now", "Later"]);
    expect(bar(view)).toBeUndefined();

    const downloaded = deferred<null>();
    download = () => {
      shim.emit(DOWNLOAD_EVENT, { rid: offer.rid, event: "Started", data: { contentLength: 400 } });
      shim.emit(DOWNLOAD_EVENT, { rid: offer.rid, event: "Progress", data: { chunkLength: 100 } });
      // Another offer's download is not this one's.
      shim.emit(DOWNLOAD_EVENT, { rid: offer.rid + 1000, event: "Progress", data: { chunkLength: 100 } });
      return downloaded.promise;
    };
    useJobStore.setState({ pendingJobs: [jobOrder("j1")] });
    vi.useFakeTimers();
    await click(button(view, "Update now"));
    expect(title(view)).toBe("Downloading update...");
    expect(bar(view)).toBe("25");
    expect(buttons(view)).toEqual([]);
    await act(async () => {
      downloaded.resolve(null);
      await vi.advanceTimersByTimeAsync(0);
    });
    expect(title(view)).toBe("Update in progress...");
    expect(bar(view)).toBe("25");
    await act(() => vi.advanceTimersByTimeAsync(1000));
    expect(dialog(view)).toBeNull();
    expect(view.text()).toContain("Application will update after complete all pending jobs");
    expect(shim.callsOf("plugin:updater|install")).toEqual([]);

    await act(async () => {
      useJobStore.setState({ pendingJobs: [] });
      await vi.advanceTimersByTimeAsync(0);
    });
    const ending = ["plugin:updater|install", "plugin:process|restart"];
    expect(shim.calls.map((call) => call.cmd).filter((cmd) => ending.includes(cmd))).toEqual(ending);
  });

  it("the close gesture closes it and postpones nothing; 'Later' postpones and a check follows 1.5 s later", async () => {
    vi.useFakeTimers();
    answer = () => Promise.resolve(updateOffer("2.0"));
    const view = await renderView(
      <>
        <CheckAndDownloadUpdate />
        <AskPopup />
      </>,
    );
    await act(() => vi.advanceTimersByTimeAsync(FIRST_CHECK_DELAY_MS));
    expect(title(view)).toBe("New version available 2.0");
    await act(async () => {
      document.dispatchEvent(new KeyboardEvent("keydown", { key: "Escape" }));
    });
    expect(dialog(view)).toBeNull();
    await act(() => vi.advanceTimersByTimeAsync(CHECK_INTERVAL_MS));
    expect(title(view)).toBe("New version available 2.0");

    await click(button(view, "Later"));
    expect(dialog(view)).toBeNull();
    const checks = shim.callsOf("plugin:updater|check").length;
    await act(() => vi.advanceTimersByTimeAsync(FIRST_CHECK_DELAY_MS));
    expect(shim.callsOf("plugin:updater|check")).toHaveLength(checks + 1);
    expect(dialog(view)).toBeNull();

    await act(async () => {
      await i18n.changeLanguage("de-DE");
    });
    await act(() => vi.advanceTimersByTimeAsync(FIRST_CHECK_DELAY_MS));
    expect(shim.callsOf("plugin:updater|check")).toHaveLength(checks + 2);
  });

  it("a pending install of the offered version opens the notice instead of the dialog", async () => {
    answer = () => Promise.resolve(updateOffer("2.0"));
    useAppStore.setState({ hasPendingUpdateInstall: updateOffer("2.0") });
    useJobStore.setState({ pendingJobs: [jobOrder("j1")] });
    const view = await renderView(
      <>
        <CheckAndDownloadUpdate />
        <AskPopup />
      </>,
    );
    await manualCheck();
    expect(view.container.querySelector("#update-dialog-title")).toBeNull();
    expect(dialog(view)?.textContent).toContain(
      "You already have a pending update install. Please wait for it to complete.",
    );
    expect(buttons(view)).toEqual(["Close"]);
  });

  it("under a packaged install no check ever runs", async () => {
    vi.useFakeTimers();
    useAppStore.setState({ isMSIX: true });
    const view = await renderView(<CheckAndDownloadUpdate />);
    await act(() => vi.advanceTimersByTimeAsync(CHECK_INTERVAL_MS * 2));
    await manualCheck();
    expect(shim.callsOf("plugin:updater|check")).toEqual([]);
    expect(dialog(view)).toBeNull();
    expect(useAppStore.getState().hasUpdate).toBeUndefined();
  });
});
