import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { UPDATER_ABSENT, type DownloadEvent, type UpdateOffer } from "../../core/bridge/self-update.ts";
import type { AskPopupOptions } from "../../core/popups/app-popups.ts";
import { initialAppState, useAppStore } from "../../core/store/app-store.ts";
import {
  CHECK_INTERVAL_MS,
  FIRST_CHECK_DELAY_MS,
  createUpdater,
  releaseNotesOf,
  startUpdateSchedule,
  type Updater,
  type UpdaterServices,
} from "../../pages/updates/updater.ts";
import { useJobStore } from "../../work/jobs/job-store.ts";
import { deferred, settle } from "../support/deferred.ts";
import { jobOrder } from "../support/jobs.ts";
import { updateOffer } from "../support/update-offer.ts";

/** Services whose answers the test sets; every call is written to `steps` in order. */
function fakeServices() {
  const steps: string[] = [];
  const asked: AskPopupOptions[] = [];
  /** The resource ids of the offers closed, in order. */
  const closed: number[] = [];
  let answer: () => Promise<UpdateOffer | null> = () => Promise.resolve(null);
  let downloadEvents: DownloadEvent[] = [];
  let downloadDone: () => Promise<void> = () => Promise.resolve();
  let installDone: () => Promise<unknown> = () => Promise.resolve(null);
  let pause: () => Promise<void> = () => Promise.resolve();
  const services: UpdaterServices = {
    check: () => {
      steps.push("check");
      return answer();
    },
    download: async (offer, onEvent) => {
      steps.push(`download ${offer.version}`);
      for (const event of downloadEvents) onEvent(event);
      await downloadDone();
    },
    install: (offer) => {
      steps.push(`install ${offer.version}`);
      return installDone();
    },
    close: (offer) => {
      closed.push(offer.rid);
      return Promise.resolve(null);
    },
    relaunch: () => {
      steps.push("relaunch");
      return Promise.resolve(null);
    },
    ask: (options) => {
      asked.push(options);
      return Promise.resolve("close");
    },
    wait: () => pause(),
    translate: (key, values) => (values ? `${key} ${JSON.stringify(values)}` : key),
    log: (message) => steps.push(`log ${message}`),
    report: (message) => steps.push(`report ${message}`),
  };
  return {
    services,
    steps,
    asked,
    closed,
    answers: (next: UpdateOffer | null | Error | string) => {
      answer = () => (next instanceof Error || typeof next === "string" ? Promise.reject(next) : Promise.resolve(next));
    },
    downloadWith: (events: DownloadEvent[], done: () => Promise<void> = () => Promise.resolve()) => {
      downloadEvents = events;
      downloadDone = done;
    },
    installWith: (done: () => Promise<unknown>) => {
      installDone = done;
    },
    pauseWith: (done: () => Promise<void>) => {
      pause = done;
    },
  };
}

let fake: ReturnType<typeof fakeServices>;
let updater: Updater;
beforeEach(() => {
  useAppStore.setState(initialAppState);
  useJobStore.setState({ pendingJobs: [] });
  fake = fakeServices();
  updater = createUpdater(fake.services);
});
afterEach(() => vi.useRealTimers());

const shown = () => {
  const { dialogOpen, offer } = updater.state.getState();
  return { dialogOpen, version: offer?.version ?? null };
};

describe("checks", () => {
  interface CheckCase {
    name: string;
    held?: string;
    postponed?: string;
    pending?: string;
    manual: boolean;
    answer: UpdateOffer | null;
    dialogOpen: boolean;
    version: string | null;
    hasUpdate: boolean;
    notice?: boolean;
  }
  const cases: CheckCase[] = [
    { name: "scheduled, none", manual: false, answer: null, dialogOpen: false, version: null, hasUpdate: false },
    {
      name: "scheduled, the running version offered",
      manual: false,
      answer: updateOffer("0.2.1"),
      dialogOpen: false,
      version: null,
      hasUpdate: false,
    },
    {
      name: "scheduled, a new version",
      manual: false,
      answer: updateOffer("2.0"),
      dialogOpen: true,
      version: "2.0",
      hasUpdate: true,
    },
    {
      name: "scheduled, the postponed version",
      postponed: "2.0",
      manual: false,
      answer: updateOffer("2.0"),
      dialogOpen: false,
      version: null,
      hasUpdate: true,
    },
    {
      name: "scheduled, a version other than the postponed one",
      postponed: "2.0",
      manual: false,
      answer: updateOffer("2.1"),
      dialogOpen: true,
      version: "2.1",
      hasUpdate: true,
    },
    {
      name: "manual, the postponed version",
      postponed: "2.0",
      manual: true,
      answer: updateOffer("2.0"),
      dialogOpen: true,
      version: "2.0",
      hasUpdate: true,
    },
    {
      name: "manual, none: the latest version",
      manual: true,
      answer: null,
      dialogOpen: true,
      version: null,
      hasUpdate: false,
    },
    {
      name: "manual, none, an offer held: the held offer is offered no more",
      held: "2.0",
      manual: true,
      answer: updateOffer("0.2.1"),
      dialogOpen: true,
      version: null,
      hasUpdate: false,
    },
    {
      name: "scheduled, a different version replaces the held one",
      held: "2.0",
      manual: false,
      answer: updateOffer("2.1"),
      dialogOpen: true,
      version: "2.1",
      hasUpdate: true,
    },
    {
      name: "scheduled, the pending install's version: the notice only",
      pending: "2.0",
      manual: false,
      answer: updateOffer("2.0"),
      dialogOpen: false,
      version: null,
      hasUpdate: true,
      notice: true,
    },
    {
      name: "manual, the pending install's version: the notice only",
      pending: "2.0",
      manual: true,
      answer: updateOffer("2.0"),
      dialogOpen: false,
      version: null,
      hasUpdate: true,
      notice: true,
    },
  ];

  it.each(cases)("$name", async (c) => {
    if (c.held !== undefined) updater.state.setState({ offer: updateOffer(c.held) });
    if (c.postponed !== undefined) updater.state.setState({ postponedVersion: c.postponed });
    if (c.pending !== undefined) useAppStore.setState({ hasPendingUpdateInstall: updateOffer(c.pending) });
    fake.answers(c.answer);
    await updater.checkForAppUpdates(c.manual);
    expect(shown()).toEqual({ dialogOpen: c.dialogOpen, version: c.version });
    expect(useAppStore.getState().hasUpdate).toBe(c.hasUpdate);
    expect(updater.state.getState().checking).toBe(false);
    expect(fake.asked).toEqual(
      c.notice
        ? [
            {
              title: "",
              message: "update.label.you_already_have_pending_update_install",
              buttons: [{ id: "close", label: "update.label.close" }],
            },
          ]
        : [],
    );
  });

  it("a check answering the held offer again keeps the held offer itself", async () => {
    const offer = updateOffer("2.0");
    fake.answers(offer);
    await updater.checkForAppUpdates(false);
    const held = updater.state.getState().offer;
    // The bridge answers a new object for the same offer of the service.
    fake.answers({ ...offer });
    await updater.checkForAppUpdates(true);
    expect(updater.state.getState().offer).toBe(held);
    expect(updater.state.getState().dialogOpen).toBe(true);
  });

  it("a manual check after the dialog was closed shows the offer the service answers then", async () => {
    fake.answers(updateOffer("2.0"));
    await updater.checkForAppUpdates(false);
    updater.closeDialog();
    const again = updateOffer("2.0");
    fake.answers(again);
    await updater.checkForAppUpdates(true);
    expect(updater.state.getState().offer).toBe(again);
    expect(updater.state.getState().dialogOpen).toBe(true);
  });

  it("'Later' postpones the version: scheduled checks stay silent until another version comes", async () => {
    fake.answers(updateOffer("2.0"));
    await updater.checkForAppUpdates(false);
    updater.later();
    expect(updater.state.getState()).toMatchObject({ postponedVersion: "2.0", dialogOpen: false });
    await updater.checkForAppUpdates(false);
    expect(shown()).toEqual({ dialogOpen: false, version: null });
    fake.answers(updateOffer("2.1"));
    await updater.checkForAppUpdates(false);
    expect(shown()).toEqual({ dialogOpen: true, version: "2.1" });
  });

  it("shows 'checking' while the service has not answered", async () => {
    const answer = deferred<UpdateOffer | null>();
    fake.services.check = () => answer.promise;
    const check = updater.checkForAppUpdates(true);
    expect(updater.state.getState().checking).toBe(true);
    answer.resolve(null);
    await check;
    expect(updater.state.getState().checking).toBe(false);
  });

  it.each<[string, string | Error, boolean | undefined]>([
    ["without the self-update service there is no update", UPDATER_ABSENT, false],
    ["a failed check changes nothing", "Could not fetch a valid release JSON from the remote", undefined],
  ])("%s", async (_, failure, hasUpdate) => {
    updater.state.setState({ offer: updateOffer("2.0") });
    fake.answers(failure);
    await updater.checkForAppUpdates(true);
    expect(useAppStore.getState().hasUpdate).toBe(hasUpdate);
    expect(updater.state.getState()).toMatchObject({ checking: false, dialogOpen: false, postponedVersion: null });
    expect(updater.state.getState().offer?.version).toBe("2.0");
  });

  it("under a packaged install nothing runs", async () => {
    useAppStore.setState({ isMSIX: true });
    updater.state.setState({ offer: updateOffer("2.0") });
    await updater.checkForAppUpdates(true);
    await updater.updateNow();
    expect(fake.steps).toEqual([]);
    expect(useAppStore.getState().hasUpdate).toBeUndefined();
    expect(updater.state.getState().dialogOpen).toBe(false);
  });
});

describe("release notes", () => {
  it.each<[string, string | null | undefined, string | null]>([
    ["one line feed removed at each end", "\nfirst line\nsecond line\n", "first line\nsecond line"],
    ["only one of each", "\n\nnotes\n\n", "\nnotes\n"],
    ["empty body", "", null],
    ["no body", undefined, null],
  ])("%s", (_, body, notes) => {
    expect(releaseNotesOf(updateOffer("2.0", { body }))).toBe(notes);
  });
});

describe("download and installation", () => {
  beforeEach(() => updater.state.setState({ offer: updateOffer("2.0"), dialogOpen: true }));

  it("counts the bytes, pauses, and with no job queued installs and relaunches", async () => {
    fake.downloadWith([
      { event: "Started", data: { contentLength: 300 } },
      { event: "Progress", data: { chunkLength: 100 } },
      { event: "Progress", data: { chunkLength: 120 } },
      { event: "Finished" },
    ]);
    const pause = deferred<void>();
    fake.pauseWith(() => pause.promise);
    const run = updater.updateNow();
    await settle();
    expect(updater.state.getState()).toMatchObject({
      downloading: false,
      installing: true,
      downloaded: 220,
      total: 300,
    });
    expect(fake.steps).toEqual(["download 2.0"]);
    pause.resolve();
    await run;
    expect(fake.steps).toEqual(["download 2.0", "install 2.0", "relaunch"]);
    expect(useAppStore.getState().hasPendingUpdateInstall).toBeNull();
    expect(updater.state.getState()).toMatchObject({ installing: false, dialogOpen: false });
  });

  it("a download without a size leaves the total at 0", async () => {
    const done = deferred<void>();
    fake.downloadWith(
      [
        { event: "Started", data: {} },
        { event: "Progress", data: { chunkLength: 50 } },
      ],
      () => done.promise,
    );
    const run = updater.updateNow();
    await settle();
    expect(updater.state.getState()).toMatchObject({ downloading: true, downloaded: 50, total: 0 });
    done.resolve();
    await run;
  });

  it("with a job queued after the pause, records the pending install and closes the dialog", async () => {
    const pause = deferred<void>();
    fake.pauseWith(() => pause.promise);
    const run = updater.updateNow();
    await settle();
    // Queued during the pause: the queue is read when the pause ends.
    useJobStore.setState({ pendingJobs: [jobOrder("j1")] });
    pause.resolve();
    await run;
    expect(fake.steps).toEqual(["download 2.0"]);
    expect(useAppStore.getState().hasPendingUpdateInstall?.version).toBe("2.0");
    expect(updater.state.getState()).toMatchObject({ installing: false, dialogOpen: false });
  });

  it.each<[string, () => void]>([
    [
      "a failed download",
      () => fake.downloadWith([], () => Promise.reject("Download request failed with status: 500")),
    ],
    ["a failed installation", () => fake.installWith(() => Promise.reject("signature does not verify"))],
  ])("%s returns to the offer and records nothing", async (_, fail) => {
    fail();
    await updater.updateNow();
    expect(updater.state.getState()).toMatchObject({ downloading: false, installing: false, dialogOpen: true });
    expect(updater.state.getState().offer?.version).toBe("2.0");
    // Still shown, so still open for another try.
    expect(fake.closed).toEqual([]);
    expect(useAppStore.getState().hasPendingUpdateInstall).toBeNull();
    expect(fake.steps).not.toContain("relaunch");
  });

  it("a download continues on its own offer when a check holds another one", async () => {
    const done = deferred<void>();
    fake.downloadWith([], () => done.promise);
    useJobStore.setState({ pendingJobs: [jobOrder("j1")] });
    const run = updater.updateNow();
    fake.answers(updateOffer("2.1"));
    await updater.checkForAppUpdates(false);
    expect(updater.state.getState().offer?.version).toBe("2.1");
    done.resolve();
    await run;
    expect(useAppStore.getState().hasPendingUpdateInstall?.version).toBe("2.0");
  });
});

describe("the pending-install watch", () => {
  let stop: () => void;
  beforeEach(() => {
    useJobStore.setState({ pendingJobs: [jobOrder("j1"), jobOrder("j2")] });
    useAppStore.setState({ hasPendingUpdateInstall: updateOffer("2.0") });
    stop = updater.watchPendingInstall();
  });
  afterEach(() => stop());

  it("installs and relaunches once the last queued job leaves the queue", async () => {
    useJobStore.getState().removePendingJob({ id: "j1" });
    await settle();
    expect(fake.steps).toEqual([]);
    useJobStore.getState().removePendingJob({ id: "j2" });
    await settle();
    expect(fake.steps).toEqual(["install 2.0", "relaunch"]);
  });

  it("a failed installation drops the pending install, so work resumes, and is reported", async () => {
    fake.installWith(() => Promise.reject("signature does not verify"));
    useJobStore.setState({ pendingJobs: [] });
    await settle();
    expect(fake.steps).toEqual(["install 2.0", "report Error installing the pending update"]);
    expect(useAppStore.getState().hasPendingUpdateInstall).toBeNull();
  });

  it("starts no second installation while one runs", async () => {
    const install = deferred<unknown>();
    fake.installWith(() => install.promise);
    useJobStore.setState({ pendingJobs: [] });
    useJobStore.setState({ pendingJobs: [] });
    useAppStore.setState({ hasPendingUpdateInstall: updateOffer("2.0") });
    await settle();
    expect(fake.steps).toEqual(["install 2.0"]);
    install.resolve(null);
    await settle();
    expect(fake.steps).toEqual(["install 2.0", "relaunch"]);
  });

  it("stops watching when told", async () => {
    stop();
    useJobStore.setState({ pendingJobs: [] });
    await settle();
    expect(fake.steps).toEqual([]);
  });
});

describe("the offers the page closes", () => {
  /** The next check answers a new offer of `version`. */
  const offered = (version: string) => {
    const offer = updateOffer(version);
    fake.answers(offer);
    return offer;
  };
  const check = (manual = false) => updater.checkForAppUpdates(manual);
  /** "Update now" on the held offer with a job queued: it becomes the pending install. */
  const downloadWhileBusy = async () => {
    useJobStore.setState({ pendingJobs: [jobOrder("j1")] });
    await updater.updateNow();
  };

  interface CloseCase {
    name: string;
    /** Goes the way of the case; answers the offers that must have been closed, in order. */
    run: () => Promise<UpdateOffer[]>;
  }
  /** An offer shown in the dialog, then `then`. */
  const shownThen = (name: string, then: () => unknown): CloseCase => ({
    name,
    run: async () => {
      const offer = offered("2.0");
      await check();
      await then();
      return [offer];
    },
  });
  const cases: CloseCase[] = [
    shownThen("'Later' in the dialog", () => updater.later()),
    shownThen("the dialog closed", () => updater.closeDialog()),
    shownThen("a later check that finds nothing", () => {
      fake.answers(null);
      return check();
    }),
    shownThen("a later check that offers another release", () => {
      offered("2.1");
      return check();
    }),
    {
      name: "an offer of the postponed version, which is not shown",
      run: async () => {
        const first = offered("2.0");
        await check();
        updater.later();
        const again = offered("2.0");
        await check();
        return [first, again];
      },
    },
    shownThen("a download that fails after the dialog was closed", async () => {
      const done = deferred<void>();
      fake.downloadWith([], () => done.promise);
      const run = updater.updateNow();
      updater.closeDialog();
      await settle();
      expect(fake.closed).toEqual([]);
      done.reject("Download request failed with status: 500");
      await run;
    }),
    shownThen("a downloaded offer dismissed after its installation failed", async () => {
      fake.installWith(() => Promise.reject("the update has not been downloaded"));
      await updater.updateNow();
      expect(fake.closed).toEqual([]);
      updater.later();
    }),
    shownThen("a pending install whose installation fails", async () => {
      await downloadWhileBusy();
      const stop = updater.watchPendingInstall();
      fake.installWith(() => Promise.reject("signature does not verify"));
      useJobStore.setState({ pendingJobs: [] });
      await settle();
      stop();
    }),
    shownThen("a pending install that a newer downloaded one replaces", async () => {
      await downloadWhileBusy();
      offered("2.1");
      await check();
      expect(fake.closed).toEqual([]);
      await downloadWhileBusy();
      expect(useAppStore.getState().hasPendingUpdateInstall?.version).toBe("2.1");
    }),
  ];

  it.each(cases)("$name", async ({ run }) => {
    const closedOffers = (await run()).map((offer) => offer.rid);
    await settle();
    expect(fake.closed).toEqual(closedOffers);
    // A closed offer is held no more.
    expect(closedOffers).not.toContain(updater.state.getState().offer?.rid);
  });

  it("closes each offer once, and none that is shown, downloading or pending", async () => {
    const offer = offered("2.0");
    await check();
    await check();
    expect(fake.closed).toEqual([]);
    updater.later();
    updater.closeDialog();
    fake.answers(null);
    await check(true);
    updater.closeDialog();
    expect(fake.closed).toEqual([offer.rid]);
  });

  it("checks at the same time that answer the same offer close it once, and take it no more", async () => {
    updater.state.setState({ postponedVersion: "2.0" });
    const offer = offered("2.0");
    const first = deferred<UpdateOffer | null>();
    const second = deferred<UpdateOffer | null>();
    const answers = [first, second];
    fake.services.check = () => answers.shift()!.promise;
    const scheduled = check();
    const manual = check(true);
    first.resolve(offer);
    await scheduled;
    second.resolve({ ...offer });
    await manual;
    await settle();
    expect(fake.closed).toEqual([offer.rid]);
    expect(shown()).toEqual({ dialogOpen: false, version: null });
  });

  it("a refused close is no failure: the service dropped the offer itself", async () => {
    fake.services.close = () => Promise.reject("resource id 7 is invalid");
    offered("2.0");
    await check();
    updater.closeDialog();
    await settle();
    expect(fake.steps).toEqual(["check"]);
  });
});

describe("the schedule", () => {
  it("checks 1.5 s after the start, then every 3 minutes, until stopped", () => {
    vi.useFakeTimers();
    const check = vi.fn();
    const stop = startUpdateSchedule(check);
    vi.advanceTimersByTime(FIRST_CHECK_DELAY_MS - 1);
    expect(check).toHaveBeenCalledTimes(0);
    vi.advanceTimersByTime(1);
    expect(check).toHaveBeenCalledTimes(1);
    vi.advanceTimersByTime(CHECK_INTERVAL_MS * 2);
    expect(check).toHaveBeenCalledTimes(3);
    stop();
    vi.advanceTimersByTime(CHECK_INTERVAL_MS * 2);
    expect(check).toHaveBeenCalledTimes(3);
  });
});
