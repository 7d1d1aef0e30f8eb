// The page's self-update client. States: idle → (check) offered or latest → (Update now)
// downloading → installing → after a 1 s pause either installed and relaunched (no job queued) or
// pending: the downloaded offer waits in the application store, which stops new work, until the
// job queue is empty; the pending-install watch then installs it.
// A failed step clears its busy flag and records nothing; a failed install of the watch drops the
// pending install, so work resumes, and is reported.
// The service keeps each offer it answers (once downloaded, with its package) until the page
// closes it, so the page closes every offer it gets, once, as soon as the offer is neither shown
// (held while the dialog is open), nor under a download or an installation, nor the pending
// install: when the dialog is dismissed, a later check finds nothing or another release, a
// check answers an offer the page does not take, a step ends on an offer no longer shown, or a
// pending install is dropped or replaced. An offer the page closes is held no more.
import { createStore, type StoreApi } from "zustand/vanilla";
import type { DownloadEvent, UpdateOffer } from "../../core/bridge/self-update.ts";
import { UPDATER_ABSENT } from "../../core/bridge/self-update.ts";
import type { AskAnswer, AskPopupOptions } from "../../core/popups/app-popups.ts";
import { useAppStore } from "../../core/store/app-store.ts";
import { useJobStore } from "../../work/jobs/job-store.ts";

export const FIRST_CHECK_DELAY_MS = 1500;
export const CHECK_INTERVAL_MS = 180_000;
/** The pause between the end of a download and the look at the job queue. */
export const INSTALL_PAUSE_MS = 1000;

export interface UpdaterState {
  checking: boolean;
  downloading: boolean;
  installing: boolean;
  /** The offer shown; it goes once the page closes it (see above). */
  offer: UpdateOffer | null;
  downloaded: number;
  total: number;
  dialogOpen: boolean;
  /** Set by "Later": scheduled checks stay silent for this version. */
  postponedVersion: string | null;
}

export interface UpdaterServices {
  check(): Promise<UpdateOffer | null>;
  download(offer: UpdateOffer, onEvent: (event: DownloadEvent) => void): Promise<void>;
  install(offer: UpdateOffer): Promise<unknown>;
  /** Lets the service drop the offer and what it keeps for it. */
  close(offer: UpdateOffer): Promise<unknown>;
  relaunch(): Promise<unknown>;
  ask(options: AskPopupOptions): Promise<AskAnswer> | undefined;
  wait(ms: number): Promise<void>;
  translate(key: string, values?: Record<string, string>): string;
  /** Writes a failure that ends a step to the console. */
  log(message: string, error: unknown): void;
  /** Writes a failure to the console and sends it as a crash report. */
  report(message: string, error: unknown): void;
}

export interface Updater {
  state: StoreApi<UpdaterState>;
  checkForAppUpdates(manual?: boolean): Promise<void>;
  updateNow(): Promise<void>;
  /** "Later": postpones the held offer's version and closes the dialog. */
  later(): void;
  /** "Close" and the dialog's own close gesture. */
  closeDialog(): void;
  /** Installs a pending install once no job is queued; answers the function that stops watching. */
  watchPendingInstall(): () => void;
}

export const initialUpdaterState: UpdaterState = {
  checking: false,
  downloading: false,
  installing: false,
  offer: null,
  downloaded: 0,
  total: 0,
  dialogOpen: false,
  postponedVersion: null,
};

/** The offer's notes without one leading and one trailing line feed; null when there are none. */
export function releaseNotesOf(offer: UpdateOffer | null): string | null {
  const body = offer?.body;
  if (!body) return null;
  return body.replace(/^\n/, "").replace(/\n$/, "");
}

const isNewRelease = (offer: UpdateOffer | null): offer is UpdateOffer =>
  offer !== null && offer.version !== offer.currentVersion;

export function createUpdater(services: UpdaterServices): Updater {
  const state = createStore<UpdaterState>()(() => initialUpdaterState);
  const set = state.setState;
  const isMSIX = () => useAppStore.getState().isMSIX;
  const pendingInstall = () => useAppStore.getState().hasPendingUpdateInstall;
  const jobsQueued = () => useJobStore.getState().pendingJobs.length > 0;
  // Set while any installation runs, so that the watch never starts a second one.
  let installRunning = false;
  // The offers that "Update now" runs on (download, pause, installation), by resource id.
  const inStep = new Set<number>();
  // The offers closed already, by resource id.
  const closed = new Set<number>();

  const pendingIs = (offer: UpdateOffer) => pendingInstall()?.rid === offer.rid;

  /** Closes `offer` unless it is still shown, under a step or the pending install. */
  function release(offer: UpdateOffer | null): void {
    if (offer === null) return;
    const { offer: held, dialogOpen } = state.getState();
    const isHeld = held?.rid === offer.rid;
    if ((isHeld && dialogOpen) || inStep.has(offer.rid) || pendingIs(offer)) return;
    closed.add(offer.rid);
    if (isHeld) set({ offer: null });
    // A refusal means the service has dropped the offer itself already.
    services.close(offer).catch(() => undefined);
  }

  function setPendingInstall(offer: UpdateOffer | null): void {
    const before = pendingInstall();
    useAppStore.getState().setHasPendingUpdateInstall(offer);
    release(before);
  }

  async function installAndRelaunch(offer: UpdateOffer): Promise<void> {
    installRunning = true;
    try {
      await services.install(offer);
      await services.relaunch();
    } finally {
      installRunning = false;
    }
  }

  function notifyPendingInstall(): void {
    void services.ask({
      title: "",
      message: services.translate("update.label.you_already_have_pending_update_install"),
      buttons: [{ id: "close", label: services.translate("update.label.close") }],
    });
  }

  async function checkForAppUpdates(manual = false): Promise<void> {
    if (isMSIX()) return;
    set({ checking: true });
    try {
      let offer: UpdateOffer | null;
      try {
        offer = await services.check();
      } catch (error) {
        // Without the service there is no update to be had.
        if (error === UPDATER_ABSENT) useAppStore.getState().setHasUpdate(false);
        else services.log("Error checking for updates", error);
        return;
      }
      // Checks are not serialised: another one may have let go of this offer meanwhile, and the
      // service has dropped it with the close.
      if (offer !== null && closed.has(offer.rid)) return;
      useAppStore.getState().setHasUpdate(isNewRelease(offer));
      const held = state.getState().offer;
      if (isNewRelease(offer)) {
        const pending = pendingInstall();
        if (pending !== null && pending.version === offer.version) {
          notifyPendingInstall();
        } else if (manual || offer.version !== state.getState().postponedVersion) {
          // The service answers the same offer again for the same release; a download or an
          // installation under way keeps the offer of its version.
          const keep =
            held !== null && held.version === offer.version && (held.rid === offer.rid || inStep.has(held.rid));
          set({ offer: keep ? held : offer, dialogOpen: true });
          if (!keep) release(held);
        }
      } else {
        // No release is offered any more: the held one goes, unless a step runs on it.
        if (held !== null && !inStep.has(held.rid)) {
          set({ offer: null });
          release(held);
        }
        if (manual) set({ dialogOpen: true });
      }
      release(offer);
    } finally {
      set({ checking: false });
    }
  }

  async function updateNow(): Promise<void> {
    const offer = state.getState().offer;
    if (offer === null || isMSIX()) return;
    set({ downloading: true, downloaded: 0, total: 0 });
    inStep.add(offer.rid);
    try {
      await updateOnOffer(offer);
    } finally {
      inStep.delete(offer.rid);
      release(offer);
    }
  }

  async function updateOnOffer(offer: UpdateOffer): Promise<void> {
    try {
      await services.download(offer, (event) => {
        if (event.event === "Started") {
          const size = (event.data as { contentLength?: number | null } | undefined)?.contentLength;
          if (size) set({ total: size });
        } else if (event.event === "Progress") {
          const chunk = (event.data as { chunkLength: number }).chunkLength;
          set(({ downloaded }) => ({ downloaded: downloaded + chunk }));
        }
      });
    } catch (error) {
      set({ downloading: false });
      services.log("Error downloading the update", error);
      return;
    }
    set({ installing: true, downloading: false });
    try {
      await services.wait(INSTALL_PAUSE_MS);
      if (jobsQueued()) {
        setPendingInstall(offer);
      } else {
        await installAndRelaunch(offer);
      }
      set({ installing: false, dialogOpen: false });
    } catch (error) {
      set({ installing: false });
      services.log("Error installing the update", error);
    }
  }

  function installWhenIdle(): void {
    const pending = pendingInstall();
    if (pending === null || jobsQueued() || installRunning) return;
    installAndRelaunch(pending).catch((error: unknown) => {
      services.report("Error installing the pending update", error);
      if (pendingInstall() === pending) setPendingInstall(null);
    });
  }

  function watchPendingInstall(): () => void {
    const stopApp = useAppStore.subscribe((now, before) => {
      if (now.hasPendingUpdateInstall !== before.hasPendingUpdateInstall) installWhenIdle();
    });
    const stopJobs = useJobStore.subscribe((now, before) => {
      if (now.pendingJobs !== before.pendingJobs) installWhenIdle();
    });
    installWhenIdle();
    return () => {
      stopApp();
      stopJobs();
    };
  }

  return {
    state,
    checkForAppUpdates,
    updateNow,
    later: () => {
      set(({ offer }) => ({ postponedVersion: offer?.version ?? null, dialogOpen: false }));
      release(state.getState().offer);
    },
    closeDialog: () => {
      set({ dialogOpen: false });
      release(state.getState().offer);
    },
    watchPendingInstall,
  };
}

/** Runs `check` 1.5 s from now and then every 3 minutes; answers the function that stops it. */
export function startUpdateSchedule(check: () => void): () => void {
  const first = setTimeout(check, FIRST_CHECK_DELAY_MS);
  const every = setInterval(check, CHECK_INTERVAL_MS);
  return () => {
    clearTimeout(first);
    clearInterval(every);
  };
}
