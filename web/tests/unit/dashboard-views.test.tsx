import { act } from "react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { MainPageContextProvider, type MainPageContextValue } from "../../pages/main/main-page-context.tsx";
import { LoopingClip } from "../../pages/shared/LoopingClip.tsx";
import { Switch } from "../../pages/shared/Switch.tsx";
import { CountUp } from "../../pages/train/CountUp.tsx";
import { JobLogs } from "../../pages/train/JobLogs.tsx";
import { JobPanel } from "../../pages/train/JobPanel.tsx";
import { ListPendingJobs } from "../../pages/train/ListPendingJobs.tsx";
import { TrainRadar } from "../../pages/train/TrainRadar.tsx";
import { AUTO_RUN_KEY, LOG_LIMIT, useJobStore, type CurrentJob } from "../../work/jobs/job-store.ts";
import { jobOrder } from "../support/jobs.ts";
import { useModelStore } from "../../work/models/model-store.ts";
import { image, modelRecord } from "../support/models.ts";
import { click, renderView, unmountViews } from "../support/render-view.tsx";
import { setPageVisibility } from "../support/page-visibility.ts";

const order = (id: string) =>
  jobOrder(id, {
    image: "repo:v1",
    title: `Job ${id}`,
    icon: "/icon.png",
    reward: 1.25,
    estimateTime: { from: 30, to: 60 },
  });

const running = (id: string, fields: Partial<CurrentJob> = {}): CurrentJob => ({
  id,
  percentage: 10,
  status: "",
  containerPercentage: 0,
  showSuccessAnimation: false,
  reward: 2.5,
  startTime: new Date().toISOString(),
  ...fields,
});

const installed = (fields = {}) => modelRecord("m", "repo:v1", { localImage: image("a", "repo:v1"), ...fields });

beforeEach(() => {
  useJobStore.setState({ logs: [], pendingJobs: [], currentJob: null, isAutoRunningEnabled: true });
  useModelStore.setState({ allModels: [installed()] });
});
afterEach(() => {
  unmountViews();
  vi.useRealTimers();
  Reflect.deleteProperty(document, "visibilityState");
});

describe("the queue row", () => {
  it("without a usable model offers the models page, whatever auto-run says", async () => {
    useModelStore.setState({ allModels: [installed({ isOutOfDate: true }), modelRecord("n", "other:v1")] });
    useJobStore.setState({ isAutoRunningEnabled: false });
    const view = await renderView(<ListPendingJobs />, { path: "/main/train-ai" });
    expect(view.text()).toContain("You must install at least one model to continue receiving and performing tasks.");
    await click(view.container.querySelector(".empty-job__action"));
    expect(view.path()).toBe("/main/manage-models");
  });

  it.each<[string, boolean, boolean, string, number]>([
    ["a disabled model counts; auto-run on waits", false, true, "Waiting for job...", 3],
    ["auto-run off explains itself without a button", true, false, "You have disabled auto run jobs.", 0],
  ])("%s", async (_, isEnabled, autoRun, text, freeSlots) => {
    useModelStore.setState({ allModels: [installed({ isEnabled })] });
    useJobStore.setState({ isAutoRunningEnabled: autoRun });
    const view = await renderView(<ListPendingJobs />);
    expect(view.text()).toContain(text);
    expect(view.container.querySelectorAll(".job-card--free")).toHaveLength(freeSlots);
    expect(view.container.querySelector(".empty-job__action")).toBeNull();
  });

  it.each([
    [1, 1, 2],
    [4, 4, 0],
  ])("%s queued jobs: %s job cards and %s free slots", async (count, cards, free) => {
    useJobStore.setState({ pendingJobs: Array.from({ length: count }, (_, index) => order(`o${index}`)) });
    const view = await renderView(<ListPendingJobs />);
    expect(view.container.querySelectorAll(".job-card:not(.job-card--free)")).toHaveLength(cards);
    expect(view.container.querySelectorAll(".job-card--free")).toHaveLength(free);
    expect(view.text()).toContain("Estimated time: 30 ~ 60s");
    // A waiting job's reward stands after "+" and a blank.
    expect(view.container.querySelector(".job-card:not(.job-card--free) .reward")!.textContent).toBe("+ 1.25");
  });

  it("shows the running job first with its progress, status and the id's last ten characters", async () => {
    useJobStore.setState({
      pendingJobs: [order("job-0123456789abcdef"), order("o2")],
      currentJob: running("job-0123456789abcdef", { percentage: 10, containerPercentage: 40 }),
    });
    const view = await renderView(<ListPendingJobs />);
    const card = view.container.querySelector(".job-card--running")!;
    expect(card).toBe(view.container.querySelector(".job-queue")!.firstElementChild);
    expect(card.querySelector(".running-job__status-text")!.textContent).toBe("Pulling image");
    expect(card.querySelector(".running-job__id")!.textContent).toBe("6789abcdef");
    expect(card.querySelector(".running-job__percent")!.textContent).toBe("50%");
    expect((card.querySelector(".progress-bar__fill") as HTMLElement).style.width).toBe("50%");
    expect(card.textContent).toContain("+1.25");
  });

  it("a progress above 100 is shown as it is, the bar stays full", async () => {
    useJobStore.setState({
      pendingJobs: [order("j")],
      currentJob: running("j", { percentage: 90, containerPercentage: 40, status: "Uploading" }),
    });
    const view = await renderView(<ListPendingJobs />);
    expect(view.container.querySelector(".running-job__percent")!.textContent).toBe("130%");
    expect((view.container.querySelector(".progress-bar__fill") as HTMLElement).style.width).toBe("100%");
    expect(view.text()).toContain("Uploading");
  });

  it.each<[string, Partial<CurrentJob>, string, string | null]>([
    [
      "an error wins over success",
      { error: "No output found", showSuccessAnimation: true },
      "No output found",
      "error",
    ],
    ["success shows the job's reward", { showSuccessAnimation: true, reward: 3 }, "+3.00", "success"],
  ])("%s", async (_, fields, text, mark) => {
    useJobStore.setState({ pendingJobs: [order("j")], currentJob: running("j", fields) });
    const view = await renderView(<ListPendingJobs />);
    expect(view.text()).toContain(text);
    expect(view.container.querySelector(`svg[aria-label="${mark}"]`)).not.toBeNull();
    expect(view.container.querySelector(".progress-bar")).toBeNull();
  });
});

describe("the job panel", () => {
  const panel = async (status: MainPageContextValue) =>
    renderView(
      <MainPageContextProvider {...status}>
        <JobPanel onShowRewardHistoryModal={() => {}} />
      </MainPageContextProvider>,
    );

  it.each<[MainPageContextValue, string, string]>([
    [{ dockerStatus: "error", cloudComputingStatus: "connected" }, "ok Connected", "error Disconnected"],
    [{ dockerStatus: "ready", cloudComputingStatus: "disconnected" }, "error Disconnected", "ok Connected"],
    [{ dockerStatus: "loading", cloudComputingStatus: "loading" }, "loader Connecting", "loader Connecting"],
  ])("statuses %o", async (status, channel, docker) => {
    const view = await panel(status);
    const read = (id: string) => {
      const element = view.container.querySelector(`[data-testid="${id}"]`)!;
      const dot = element.querySelector("[data-status]")?.getAttribute("data-status");
      return `${dot ?? (element.querySelector('[role="progressbar"]') ? "loader" : "none")} ${element.textContent}`;
    };
    expect(read("job-channel-status")).toBe(channel);
    expect(read("docker-status")).toBe(docker);
  });

  it("the switch turns auto-run off and on, and the choice is stored", async () => {
    const view = await panel({ dockerStatus: "ready", cloudComputingStatus: "connected" });
    const toggle = view.container.querySelector('[role="switch"]');
    await click(toggle);
    expect(useJobStore.getState().isAutoRunningEnabled).toBe(false);
    expect(localStorage.getItem(AUTO_RUN_KEY)).toBe("false");
    expect(toggle!.getAttribute("aria-checked")).toBe("false");
    await click(toggle);
    expect(useJobStore.getState().isAutoRunningEnabled).toBe(true);
  });

  it("without the work loop's provider it names what is missing", async () => {
    vi.spyOn(console, "error").mockImplementation(() => {});
    await expect(renderView(<JobPanel onShowRewardHistoryModal={() => {}} />)).rejects.toThrow(
      "useMainPageContext must be used within a MainPageContextProvider",
    );
  });
});

describe("Switch", () => {
  it("calls onChange with the negation and keeps the click to itself", async () => {
    const changes: boolean[] = [];
    const outer = vi.fn();
    const view = await renderView(
      <div onClick={outer}>
        <Switch checked={true} onChange={(value) => changes.push(value)} />
      </div>,
    );
    await click(view.container.querySelector('[role="switch"]'));
    expect(changes).toEqual([false]);
    expect(outer).not.toHaveBeenCalled();
  });
});

describe("CountUp", () => {
  it("counts from the start time every second and restarts with a new start", async () => {
    vi.useFakeTimers({ now: new Date("2026-01-01T10:00:00.000Z") });
    const startedAgo = (seconds: number) => new Date(Date.now() - seconds * 1000).toISOString();
    const first = startedAgo(3725);
    const view = await renderView(<CountUp startTime={first} />);
    expect(view.text()).toBe("01:02:05");
    await act(async () => vi.advanceTimersByTime(1000));
    expect(view.text()).toBe("01:02:06");
    view.unmount();

    const again = await renderView(<CountUp startTime={startedAgo(100 * 3600)} />);
    expect(again.text()).toBe("100:00:00");
  });
});

describe("JobLogs", () => {
  it("lists the newest entry first (drawn lowest) and colours each by its level", async () => {
    useJobStore.setState({
      logs: [
        { message: "newest", level: "success", timestamp: "2026-01-01T00:00:03.000Z", id: 3 },
        { message: "middle", level: "error", timestamp: "2026-01-01T00:00:02.000Z", id: 2 },
        { message: "oldest", level: "warning", timestamp: "2026-01-01T00:00:01.000Z", id: 1 },
      ],
    });
    const view = await renderView(<JobLogs />);
    const lines = [...view.container.querySelectorAll("li")];
    expect(lines.map((line) => [line.textContent, line.className.split("--")[1]])).toEqual([
      ["newest", "success"],
      ["middle", "error"],
      ["oldest", "warning"],
    ]);
  });

  it("keeps every listed line's row when the full log takes a new line: one row added, one dropped", async () => {
    const store = useJobStore.getState();
    useJobStore.setState({ logs: [] });
    for (let n = 1; n <= LOG_LIMIT; n += 1) store.addLog({ message: `line ${n}`, level: "info" });
    const view = await renderView(<JobLogs />);
    const rows = () => [...view.container.querySelectorAll("li")];
    const before = rows();
    const added: Node[] = [];
    const removed: Node[] = [];
    const watch = new MutationObserver((records) => {
      for (const record of records) {
        added.push(...record.addedNodes);
        removed.push(...record.removedNodes);
      }
    });
    watch.observe(view.container.querySelector("ol")!, { childList: true });
    await act(async () => store.addLog({ message: "line 501", level: "info" }));
    await act(async () => {});
    watch.disconnect();
    const after = rows();
    expect(after).toHaveLength(LOG_LIMIT);
    expect(added.map((row) => row.textContent)).toEqual(["line 501"]);
    expect(removed).toEqual([before.at(-1)]);
    expect(after.slice(1)).toEqual(before.slice(0, -1));
  });
  it("draws no line while the page is out of sight, and every line that came meanwhile once it shows", async () => {
    const store = useJobStore.getState();
    store.addLog({ message: "before", level: "info" });
    const view = await renderView(<JobLogs />);
    const lines = () => [...view.container.querySelectorAll("li")].map((line) => line.textContent);
    await act(async () => setPageVisibility("hidden"));
    await act(async () => {
      store.addLog({ message: "hidden 1", level: "info" });
      store.addLog({ message: "hidden 2", level: "error" });
    });
    expect(lines()).toEqual(["before"]);
    await act(async () => setPageVisibility("visible"));
    expect(lines()).toEqual(["hidden 2", "hidden 1", "before"]);
    await act(async () => store.addLog({ message: "shown", level: "info" }));
    expect(lines()[0]).toBe("shown");
  });
});

describe("TrainRadar", () => {
  it("adds a blip every two seconds up to five, then drops the oldest, and stops on unmount", async () => {
    vi.useFakeTimers();
    const view = await renderView(<TrainRadar />);
    const counts: number[] = [];
    for (let step = 0; step < 7; step += 1) {
      await act(async () => vi.advanceTimersByTime(2000));
      counts.push(view.container.querySelectorAll(".train-radar__blip").length);
    }
    expect(counts).toEqual([1, 2, 3, 4, 5, 4, 5]);
    view.unmount();
    expect(vi.getTimerCount()).toBe(0);
  });

  it("adds no blip and runs no timer while the page is out of sight", async () => {
    vi.useFakeTimers();
    const view = await renderView(<TrainRadar />);
    const blips = () => view.container.querySelectorAll(".train-radar__blip").length;
    await act(async () => vi.advanceTimersByTime(2000));
    await act(async () => setPageVisibility("hidden"));
    expect(vi.getTimerCount()).toBe(0);
    await act(async () => vi.advanceTimersByTime(10_000));
    expect(blips()).toBe(1);
    await act(async () => setPageVisibility("visible"));
    await act(async () => vi.advanceTimersByTime(2000));
    expect(blips()).toBe(2);
  });
});

describe("LoopingClip", () => {
  // The web engine's player reads no custom scheme: the clip plays from a blob address of the
  // bytes fetched from the program, which goes with the clip.
  const address = "blob:kelu://app/clip-1";
  const made = vi.fn(() => address);
  const revoked = vi.fn();
  const fetched = vi.fn(async () => new Response(new Uint8Array([0x1a, 0x45, 0xdf, 0xa3])));
  beforeEach(() => {
    vi.stubGlobal("fetch", fetched);
    Object.assign(URL, { createObjectURL: made, revokeObjectURL: revoked });
  });
  afterEach(() => {
    vi.unstubAllGlobals();
    Reflect.deleteProperty(URL, "createObjectURL");
    Reflect.deleteProperty(URL, "revokeObjectURL");
    vi.clearAllMocks();
  });
  const bytesArrived = () => act(async () => new Promise((resolve) => setTimeout(resolve, 0)));

  it("plays the fetched bytes from a blob address and gives the address back when it goes", async () => {
    const view = await renderView(<LoopingClip src="/assets/videos/training.webm" />);
    await bytesArrived();
    const video = view.container.querySelector("video")!;
    expect(fetched).toHaveBeenCalledWith("/assets/videos/training.webm");
    expect(video.getAttribute("src")).toBe(address);
    expect([video.muted, video.loop, video.autoplay]).toEqual([true, true, true]);
    view.unmount();
    expect(revoked).toHaveBeenCalledWith(address);
  });

  it("stands still while the page is out of sight and plays again once it shows", async () => {
    const pause = vi.spyOn(HTMLMediaElement.prototype, "pause").mockImplementation(() => {});
    const play = vi.spyOn(HTMLMediaElement.prototype, "play").mockImplementation(async () => {});
    await renderView(<LoopingClip src="/assets/videos/get-more-node.mp4" />);
    await bytesArrived();
    const calls = () => [pause.mock.calls.length, play.mock.calls.length];
    expect(calls()).toEqual([0, 0]);
    await act(async () => setPageVisibility("hidden"));
    expect(calls()).toEqual([1, 0]);
    await act(async () => setPageVisibility("visible"));
    expect(calls()).toEqual([1, 1]);
  });

  it("leaves an element that plays no media as it is, without fetching its bytes", async () => {
    // Where the web engine has its media turned off, a video element has no media methods.
    const pause = vi.spyOn(HTMLMediaElement.prototype, "pause");
    const methods = Object.getOwnPropertyDescriptor(HTMLMediaElement.prototype, "pause")!;
    Object.defineProperty(HTMLMediaElement.prototype, "pause", { value: undefined, configurable: true });
    try {
      const view = await renderView(<LoopingClip src="/assets/videos/get-more-node.mp4" />);
      await bytesArrived();
      expect(fetched).not.toHaveBeenCalled();
      expect(view.container.querySelector("video")!.hasAttribute("src")).toBe(false);
      await act(async () => setPageVisibility("hidden"));
      expect(pause).not.toHaveBeenCalled();
      expect(view.container.querySelector("video")).not.toBeNull();
    } finally {
      Object.defineProperty(HTMLMediaElement.prototype, "pause", methods);
    }
  });
});
