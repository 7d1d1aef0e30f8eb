import { act } from "react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import type { GpuInfo, SystemOverview } from "../../core/bridge/native-types.ts";
import { i18n } from "../../core/i18n/i18n.ts";
import { AskPopup } from "../../pages/popups/AskPopup.tsx";
import { installControl, drawnPercent, percentText } from "../../pages/models/install-control.ts";
import { badgeOf, isComingSoon } from "../../pages/models/model-badge.ts";
import { cardWarning, requirementNoticeText, rewardText, secondsText } from "../../pages/models/model-figures.ts";
import { followTab, modelsOfTab, searchModels, visibleTabs } from "../../pages/models/model-tabs.ts";
import { ModelManagerPage } from "../../pages/models/ModelManagerPage.tsx";
import { filterModels } from "../../work/models/model-list.ts";
import type { DownloadInfoEntry, ModelRecord } from "../../work/models/model-record.ts";
import { useModelStore } from "../../work/models/model-store.ts";
import { NOT_CHECKED, type RequirementCheck } from "../../work/models/requirement-check.ts";
import { GPUS_INFO_KEY, SYSTEM_OVERVIEW_KEY } from "../../work/system/system-queries.ts";
import { settle } from "../support/deferred.ts";
import { image, modelRecord } from "../support/models.ts";
import { preparePage } from "../support/page-fixture.ts";
import { click, renderView, unmountViews } from "../support/render-view.tsx";

const refetch = vi.fn(() => Promise.resolve());
vi.mock(import("../../work/models/useListModel.ts"), async (original) => ({
  ...(await original()),
  useListModel: () => ({ refetch }) as never,
  startModelListRefresh: () => {},
}));

const t = (key: string) => i18n.t(key);
const layer = (id: string, status: string, sizes: Partial<DownloadInfoEntry> = {}): DownloadInfoEntry => ({
  imageName: "repo:v1",
  id,
  status,
  ...sizes,
});
const installed = (id: string, fields: Partial<ModelRecord> = {}) =>
  modelRecord(id, `repo-${id}:v1`, { localImage: image(id, `repo-${id}:v1`), ...fields });

describe("tabs and search", () => {
  const notInstalled = modelRecord("a", "repo-a:v1", { name: "Object Finder" });
  const current = installed("b", { description: "Reads TEXT from scans" });
  const outOfDate = installed("c", { isOutOfDate: true });
  const discontinued = installed("d", { isDiscontinued: true, isOutOfDate: true });

  it.each<[string, ModelRecord[], [string, number][]]>([
    [
      "nothing out of date or discontinued: two tabs",
      [notInstalled, current],
      [
        ["all", 1],
        ["installed", 1],
      ],
    ],
    [
      "every list filled: four tabs, each model counted once",
      [notInstalled, current, outOfDate, discontinued],
      [
        ["all", 1],
        ["installed", 1],
        ["out_of_date", 1],
        ["discontinued", 1],
      ],
    ],
    [
      "an empty list still shows the first two tabs",
      [],
      [
        ["all", 0],
        ["installed", 0],
      ],
    ],
  ])("%s", (_, models, tabs) => {
    expect(visibleTabs(filterModels(models)).map((tab) => [tab.id, tab.count])).toEqual(tabs);
  });

  it("the All models tab lists only the models that are not installed", () => {
    expect(modelsOfTab(filterModels([notInstalled, current, outOfDate]), "all")).toEqual([notInstalled]);
  });

  it.each<[Parameters<typeof followTab>[0], ModelRecord[], string]>([
    ["discontinued", [current], "all"],
    ["out_of_date", [current], "installed"],
    ["out_of_date", [outOfDate], "out_of_date"],
    ["installed", [], "installed"],
    ["all", [], "all"],
  ])("active %s over the lists %#: shows %s", (active, models, shown) => {
    expect(followTab(active, filterModels(models))).toBe(shown);
  });

  it.each<[string, string, string[]]>([
    ["name, case ignored", "object", ["a"]],
    ["the image reference", "REPO-C", ["c"]],
    ["a local tag", "repo-b:v1", ["b"]],
    ["the description", "text from", ["b"]],
    ["the type", "type_d", ["d"]],
    ["no text keeps all", "", ["a", "b", "c", "d"]],
    ["nothing matches", "zzz", []],
  ])("search by %s", (_, text, ids) => {
    const models = [notInstalled, current, outOfDate, discontinued];
    expect(searchModels(models, text).map((model) => model.id)).toEqual(ids);
  });

  it("absent fields match nothing and break nothing", () => {
    const bare = { ...modelRecord("x", "repo-x:v1"), name: undefined, description: null } as unknown as ModelRecord;
    expect(searchModels([bare], "repo-x")).toEqual([bare]);
    expect(searchModels([bare], "undefined")).toEqual([]);
  });
});

describe("badges", () => {
  it.each<[unknown, ReturnType<typeof badgeOf>, boolean]>([
    ["new", "new", false],
    ["Trending,NEW", "new", false],
    ["hot trending", "trending", false],
    ["popular", "popular", false],
    ["ComingSoon", "coming_soon", true],
    ["popular comingsoon", "popular", true],
    ["newcomer", "new", false],
    ["", null, false],
    [undefined, null, false],
    [42, null, false],
  ])("topics %j: badge %s, coming soon %s", (topics, badge, comingSoon) => {
    expect(badgeOf(topics)).toBe(badge);
    expect(isComingSoon(topics)).toBe(comingSoon);
  });
});

describe("the install control", () => {
  const satisfied = { isSatisfied: true };
  const lacking = { isSatisfied: false };
  const pulling = (downloadInfo: DownloadInfoEntry[], fields: Partial<ModelRecord> = {}) =>
    modelRecord("m", "repo:v1", { isDownloading: true, downloadInfo, ...fields });

  it.each<[string, ModelRecord, { isSatisfied: boolean }, "small" | "large", ReturnType<typeof installControl>]>([
    ["a model to install", modelRecord("m", "repo:v1"), satisfied, "small", button("model.label.install", false)],
    [
      "an out-of-date model",
      installed("m", { isOutOfDate: true }),
      satisfied,
      "small",
      button("model.label.update", false),
    ],
    ["requirements not met", modelRecord("m", "repo:v1"), lacking, "large", button("model.label.install", true)],
    [
      "coming soon",
      modelRecord("m", "repo:v1", { topics: "new,comingSoon" }),
      satisfied,
      "small",
      button("model.label.install", true),
    ],
    [
      "no topics at all",
      { ...modelRecord("m", "repo:v1"), topics: undefined },
      satisfied,
      "small",
      button("model.label.install", false),
    ],
    [
      "a layer still downloading",
      pulling([
        layer("v1", "Pulling from kelu-test/x"),
        layer("aaaaaaaaaaaa", "Downloading", { downloadedSize: 250, totalSize: 1000 }),
        layer("bbbbbbbbbbbb", "Pull complete", { downloadedSize: 1000, totalSize: 1000 }),
      ]),
      satisfied,
      "small",
      { kind: "downloading", progress: { downloaded: 1250, total: 2000, percent: 62.5 } },
    ],
    [
      "downloading before any size",
      pulling([layer("v1", "Pulling from kelu-test/x")]),
      satisfied,
      "large",
      { kind: "downloading", progress: { downloaded: 0, total: 0, percent: 0 } },
    ],
    [
      "every layer downloaded, present or extracting",
      pulling([
        layer("aaaaaaaaaaaa", "Download complete"),
        layer("bbbbbbbbbbbb", "Already exists"),
        layer("cccccccccccc", "Extracting"),
        layer("dddddddddddd", "Pull complete"),
      ]),
      satisfied,
      "small",
      { kind: "installing" },
    ],
    [
      "the pull has ended and the list is not refreshed yet",
      pulling([layer("aaaaaaaaaaaa", "Pull complete")], { isDownloading: false }),
      satisfied,
      "small",
      { kind: "installing" },
    ],
    ["a discontinued model's card", installed("m", { isDiscontinued: true }), satisfied, "small", { kind: "none" }],
    [
      "a discontinued, out-of-date model in the panel",
      installed("m", { isDiscontinued: true, isOutOfDate: true }),
      satisfied,
      "large",
      button("model.label.update", false),
    ],
  ])("%s", (_, model, check, size, control) => {
    expect(installControl(model, check, size)).toEqual(control);
  });

  it.each<[number, number, string]>([
    [62.54, 62.54, "62.5"],
    [0, 0, "0.0"],
    [125, 100, "125.0"],
    [-3, 0, "-3.0"],
    [Number.NaN, 0, "0.0"],
  ])("percent %s is drawn at %s and written %s", (percent, drawn, text) => {
    expect(drawnPercent(percent)).toBe(drawn);
    expect(percentText(percent)).toBe(text);
  });

  function button(labelKey: "model.label.install" | "model.label.update", disabled: boolean) {
    return { kind: "button" as const, labelKey, disabled };
  }
});

describe("notices and figures", () => {
  const lacking = (fields: Partial<RequirementCheck>): RequirementCheck => ({
    ...NOT_CHECKED,
    requiredVram: 8192,
    requiredRam: 1500,
    requiredDiskSpace: 20_480,
    isSatisfied: false,
    ...fields,
  });

  it.each<[string, Partial<RequirementCheck>, string]>([
    ["GPU memory and RAM", { missingVram: 4096, missingRam: 1 }, "8 GB GPU VRAM, 1.46 GB RAM."],
    ["disk only", { missingDiskSpace: 0.5 }, "20 GB Disk Space."],
    [
      "all three",
      { missingVram: 1, missingRam: 1, missingDiskSpace: 1 },
      "8 GB GPU VRAM, 1.46 GB RAM, 20 GB Disk Space.",
    ],
  ])("the requirements notice names %s", (_, missing, needs) => {
    expect(requirementNoticeText(t, lacking(missing))).toBe(
      "Could not install this model because missing system requirements. Minimum system requirements: " +
        `${needs} Please upgrade your system or select another model.`,
    );
  });

  it.each<[string, boolean, boolean, boolean, ReturnType<typeof cardWarning>]>([
    ["requirements not met", false, false, false, "requirements"],
    ["requirements not met on the installed tab", false, false, true, null],
    ["out of date, requirements not met, installed tab", false, true, true, "out_of_date"],
    ["out of date", true, true, false, "out_of_date"],
    ["all well", true, false, false, null],
  ])("card warning: %s", (_, isSatisfied, isOutOfDate, onInstalledTab, warning) => {
    expect(cardWarning({ isOutOfDate }, { isSatisfied }, onInstalledTab)).toBe(warning);
  });

  it("an absent estimate bound reads 0", () => {
    expect(secondsText({ from: 5 })).toBe("5s - 0s");
    expect(secondsText(undefined)).toBe("0s - 0s");
    expect(rewardText({ to: 2.5 })).toBe("0 - 2.5 KELU");
  });
});

describe("the models page", () => {
  const overview: SystemOverview = {
    total_ram: 16_384,
    used_ram: 0,
    os_name: "linux",
    system_name: "Linux",
    cpu_info: [],
    network_type: "eth0",
    free_disk_space: 102_400,
  };
  const gpus: GpuInfo[] = [];
  const answers: [readonly unknown[], unknown][] = [
    [SYSTEM_OVERVIEW_KEY, overview],
    [GPUS_INFO_KEY, gpus],
  ];
  const page = () =>
    renderView(
      <>
        <ModelManagerPage />
        <AskPopup />
      </>,
      { path: "/main/manage-models", answers },
    );
  const tabs = (container: HTMLElement) =>
    [...container.querySelectorAll('[role="tab"]')].map((tab) => tab.textContent);
  const dialogs = () => [...document.querySelectorAll('[role="dialog"]')];
  const press = (key: string) =>
    act(async () => {
      document.dispatchEvent(new KeyboardEvent("keydown", { key, bubbles: true }));
    });
  const buttonNamed = (label: string) =>
    [...document.querySelectorAll("button")].find((element) => element.textContent === label);

  beforeEach(async () => {
    await preparePage();
    refetch.mockClear();
  });
  afterEach(() => unmountViews());

  it("asks for a fresh list on mount and moves an updated model from Out of date to Models installed", async () => {
    useModelStore.setState({ allModels: [modelRecord("a", "repo-a:v1"), installed("c", { isOutOfDate: true })] });
    const view = await page();
    expect(refetch).toHaveBeenCalledTimes(1);
    expect(tabs(view.container)).toEqual(["All models1", "Models installed0", "Out of date1"]);
    await click(view.container.querySelector('[data-tab="out_of_date"]'));
    expect(view.container.querySelectorAll(".model-card")).toHaveLength(1);
    await act(async () => useModelStore.setState({ allModels: [modelRecord("a", "repo-a:v1"), installed("c")] }));
    expect(tabs(view.container)).toEqual(["All models1", "Models installed1"]);
    expect(view.container.querySelector('[aria-selected="true"]')?.getAttribute("data-tab")).toBe("installed");
    expect(view.container.querySelector("#c")).not.toBeNull();
  });

  it("keeps the search text across tabs and filters the active tab as the user types", async () => {
    useModelStore.setState({
      allModels: [modelRecord("a", "repo-a:v1", { name: "Alpha" }), modelRecord("b", "repo-b:v1", { name: "Beta" })],
    });
    const view = await page();
    const input = view.container.querySelector<HTMLInputElement>('input[type="search"]')!;
    expect(input.placeholder).toBe("Search model");
    await act(async () => {
      const setValue = Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, "value")!.set!;
      setValue.call(input, "BET");
      input.dispatchEvent(new Event("input", { bubbles: true }));
    });
    expect([...view.container.querySelectorAll(".model-card")].map((card) => card.id)).toEqual(["b"]);
    await click(view.container.querySelector('[data-tab="installed"]'));
    await click(view.container.querySelector('[data-tab="all"]'));
    expect(input.value).toBe("BET");
  });

  it("renders a model without topics with no badge and an enabled Install, and backend texts as text", async () => {
    const hostile = '<img src="x" onerror="window.hacked = true">';
    useModelStore.setState({
      allModels: [
        { ...modelRecord("bare", "repo:v1", { name: hostile, description: hostile }), topics: undefined },
        modelRecord("soon", "repo-s:v1", { topics: "comingsoon" }),
      ],
    });
    const view = await page();
    const bare = view.container.querySelector("#bare")!;
    expect(bare.querySelector(".model-badge")).toBeNull();
    expect(bare.querySelector<HTMLButtonElement>(".install-button")!.disabled).toBe(false);
    expect(bare.querySelector(".model-card__name")!.textContent).toBe(hostile);
    expect(bare.querySelector("img[onerror]")).toBeNull();
    const soon = view.container.querySelector("#soon")!;
    expect(soon.querySelector(".model-badge")!.textContent).toBe("Coming soon");
    expect(soon.querySelector<HTMLButtonElement>(".install-button")!.disabled).toBe(true);
  });

  it("draws the ring and the bar held to 100 % while the text keeps the computed percent", async () => {
    const sizes = { downloadedSize: 1250, totalSize: 1000 };
    useModelStore.setState({
      allModels: [
        modelRecord("m", "repo:v1", {
          isDownloading: true,
          downloadInfo: [layer("aaaaaaaaaaaa", "Downloading", sizes)],
        }),
      ],
    });
    const view = await page();
    const ring = view.container.querySelector("#m .progress-ring")!;
    expect(ring.getAttribute("aria-valuenow")).toBe("100");
    await click(view.container.querySelector("#m"));
    const panel = document.querySelector(".selected-model")!;
    expect(panel.querySelector<HTMLElement>(".download-detail__fill")!.style.width).toBe("100%");
    expect(panel.querySelector(".download-detail__percent")!.textContent).toBe("Downloading (125.0%)");
    expect(panel.querySelector(".download-detail__sizes")!.textContent).toBe("1.22KB of 1000.00B downloaded");
  });

  it("offers the requirements notice on a card; View Details opens the panel with the shortfall in red", async () => {
    useModelStore.setState({
      allModels: [
        modelRecord("big", "repo:v1", {
          config: { cpu: { model: "any" }, ram: { total: 32_768 }, disk: { total: 100 }, gpu: { vram: { total: 0 } } },
        }),
      ],
    });
    const view = await page();
    expect(view.container.querySelector<HTMLButtonElement>("#big .install-button")!.disabled).toBe(true);
    await click(view.container.querySelector("#big .model-card__warning"));
    expect(document.querySelector(".ask-popup__message")!.textContent).toBe(
      "Could not install this model because missing system requirements. Minimum system requirements: " +
        "32 GB RAM. Please upgrade your system or select another model.",
    );
    expect(dialogs()).toHaveLength(1);
    await click(buttonNamed("View Details"));
    await settle();
    const panel = document.querySelector(".selected-model")!;
    expect(panel.querySelector(".selected-model__notice")!.textContent).toBe(
      "Your device does not meet the requirements to train jobs related to this model.",
    );
    const missing = [...panel.querySelectorAll(".selected-model__row--missing")].map((row) => row.textContent);
    expect(missing).toEqual(["Memory:32 GB RAM"]);
  });

  it("asks before disabling; the question stacks over the panel and Escape closes only the topmost layer", async () => {
    useModelStore.setState({ allModels: [installed("m")] });
    const view = await page();
    await click(view.container.querySelector('[data-tab="installed"]'));
    await click(view.container.querySelector("#m"));
    await click(document.querySelector('.selected-model [role="switch"]'));
    expect(dialogs()).toHaveLength(2);
    expect(document.querySelector(".ask-popup__message")!.textContent).toBe(
      "Disabling this model means the AI process will no longer accept jobs related to it. " +
        "Are you sure you want to disable this model?",
    );
    await press("Escape");
    expect(document.querySelector(".ask-popup")).toBeNull();
    expect(document.querySelector(".selected-model")).not.toBeNull();
    expect(useModelStore.getState().allModels[0]!.isEnabled).toBe(true);

    await click(document.querySelector('.selected-model [role="switch"]'));
    await click(buttonNamed("Confirm"));
    await settle();
    expect(useModelStore.getState().allModels[0]!.isEnabled).toBe(false);
    expect(document.querySelector(".selected-model")).not.toBeNull();
    await press("Escape");
    expect(document.querySelector(".selected-model")).toBeNull();
  });
});
