import { act } from "react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { i18n } from "../../core/i18n/i18n.ts";
import { useAppStore } from "../../core/store/app-store.ts";
import { FirstInstallTour } from "../../pages/tour/FirstInstallTour.tsx";
import {
  currentStepIndex,
  highlightBox,
  introAction,
  toOverlay,
  tooltipPlace,
  TOUR_INTRO_KEY,
  tourSteps,
  type IntroFacts,
} from "../../pages/tour/tour-rules.ts";
import { DEFAULT_MODEL_ID } from "../../work/loop/default-model.ts";
import type { ModelRecord } from "../../work/models/model-record.ts";
import { MODEL_LIST_KEY } from "../../work/models/useListModel.ts";
import { image, modelRecord } from "../support/models.ts";
import { preparePage } from "../support/page-fixture.ts";
import { click, renderView, unmountViews } from "../support/render-view.tsx";

const t = (key: string) => i18n.t(key);
const defaultModel = (fields: Partial<ModelRecord> = {}) => modelRecord(DEFAULT_MODEL_ID, "repo:v1", fields);
const installedDefault = defaultModel({ localImage: image("a", "repo:v1") });
const other = modelRecord("other", "other:v1");

describe("the intro rule", () => {
  it.each<[string, Partial<IntroFacts>, ReturnType<typeof introAction>]>([
    ["no update check has completed", { noUpdate: false }, "none"],
    ["the catalogue has not loaded", { catalogue: undefined }, "none"],
    ["the catalogue is empty", { catalogue: [] }, "none"],
    ["no default model in the catalogue", { catalogue: [other] }, "none"],
    ["the default model is installed", { catalogue: [other, installedDefault] }, "mark"],
    ["installed, the intro offered before", { catalogue: [installedDefault], introShownAt: "1/2/2026" }, "mark"],
    ["a first launch", {}, "open"],
    ["the intro was offered before", { introShownAt: "1/2/2026, 10:00:00 AM" }, "none"],
  ])("%s: %s", (_, facts, action) => {
    expect(introAction({ noUpdate: true, catalogue: [defaultModel()], introShownAt: null, ...facts })).toBe(action);
  });
});

describe("the tour's steps", () => {
  it.each<[string, number, string]>([
    ["/main/train-ai", 0, "tab-menu-manage-models"],
    ["/main/settings", 0, "tab-menu-manage-models"],
    ["/main/manage-models", 1, DEFAULT_MODEL_ID],
  ])("on %s step %s points at %s", (path, index, elementId) => {
    const steps = tourSteps(path, t);
    expect(currentStepIndex(steps)).toBe(index);
    expect(steps[index]!.elementId).toBe(elementId);
    expect(steps.filter((step) => step.show)).toHaveLength(1);
  });

  it("carry their texts, places and click targets", () => {
    expect(tourSteps("/main/manage-models", t)).toEqual([
      {
        elementId: "tab-menu-manage-models",
        title: "Models - The first KELU hunter",
        message: "Install a variety of AI models to optimize the collection of KELU!",
        position: "right",
        show: false,
      },
      {
        elementId: DEFAULT_MODEL_ID,
        title: "Click install to install the model",
        message: "Choose the first AI model, start tasks and grab KELU!",
        position: "bottom",
        show: true,
        xOffset: 108,
        yOffset: -20,
        clickTarget: "button",
      },
    ]);
  });

  it("place the highlight and tooltip in the overlay's own coordinates, whatever the measured zoom", () => {
    const frame = { originLeft: 0, originTop: 0, zoom: 1.25 };
    const target = toOverlay({ left: 125, top: 250, width: 500, height: 100 }, frame);
    expect(target).toEqual({ left: 100, top: 200, width: 400, height: 80 });
    expect(highlightBox(target, { top: 2, bottom: 4, left: 6, right: 8 })).toEqual({
      left: 106,
      top: 202,
      width: 386,
      height: 74,
    });
    expect(
      toOverlay({ left: 110, top: 60, width: 20, height: 20 }, { originLeft: 10, originTop: 10, zoom: 2 }),
    ).toEqual({ left: 50, top: 25, width: 10, height: 10 });
    expect(tooltipPlace(target, { width: 200, height: 40 }, { position: "right", xOffset: 4 })).toEqual({
      left: 520,
      top: 220,
    });
    expect(
      tooltipPlace(target, { width: 200, height: 40 }, { position: "bottom", xOffset: 108, yOffset: -20 }),
    ).toEqual({
      left: 308,
      top: 276,
    });
    expect(tooltipPlace(target, { width: 600, height: 40 }, { position: "bottom" })).toEqual({ left: 100, top: 296 });
  });
});

describe("the first-run tour on the page", () => {
  const pressed = vi.fn();
  const show = (catalogue: ModelRecord[] | undefined, path = "/main/train-ai") =>
    renderView(
      <>
        <button type="button" id="tab-menu-manage-models" onClick={pressed}>
          Models
        </button>
        <FirstInstallTour />
      </>,
      { path, answers: catalogue === undefined ? [] : [[MODEL_LIST_KEY, catalogue]] },
    );
  const intro = () => document.querySelector(".tour-intro");
  const buttonNamed = (label: string) =>
    [...document.querySelectorAll("button")].find((element) => element.textContent === label);

  beforeEach(async () => {
    await preparePage({ commands: { docker_get_list_images: () => [] } });
    localStorage.clear();
    pressed.mockClear();
    useAppStore.setState({ hasUpdate: false });
  });
  afterEach(() => {
    unmountViews();
    vi.useRealTimers();
  });

  it("offers the intro once per storage; Get Started starts the tour 500 ms later, Skip ends it", async () => {
    vi.useFakeTimers({ toFake: ["setTimeout", "clearTimeout"] });
    const first = await show([defaultModel()]);
    expect(intro()!.textContent).toContain("Welcome to Kelu AI PC");
    expect(localStorage.getItem(TOUR_INTRO_KEY)).not.toBeNull();
    await act(async () => document.dispatchEvent(new KeyboardEvent("keydown", { key: "Escape" })));
    expect(intro()).not.toBeNull();

    await click(buttonNamed("Get Started"));
    expect(intro()).toBeNull();
    await act(async () => vi.advanceTimersByTime(499));
    expect(document.querySelector(".tour-layer")).toBeNull();
    await act(async () => vi.advanceTimersByTime(1));
    expect(document.querySelector(".tour-tooltip__title")!.textContent).toBe("Models - The first KELU hunter");
    await click(document.querySelector('[data-testid="tour-highlight"]'));
    expect(pressed).toHaveBeenCalledTimes(1);
    await click(buttonNamed("Skip"));
    expect(document.querySelector(".tour-layer")).toBeNull();

    first.unmount();
    await show([defaultModel()]);
    expect(intro()).toBeNull();
  });

  it.each<[string, () => void, ModelRecord[] | undefined, boolean]>([
    ["waits while an update is available", () => useAppStore.setState({ hasUpdate: true }), [defaultModel()], false],
    [
      "waits until an update check completes",
      () => useAppStore.setState({ hasUpdate: undefined }),
      [defaultModel()],
      false,
    ],
    [
      "without a self-update service no update counts as known",
      () => useAppStore.setState({ hasUpdate: undefined, isMSIX: true }),
      [defaultModel()],
      true,
    ],
    ["waits for the catalogue", () => {}, undefined, false],
  ])("%s", async (_, arrange, catalogue, opens) => {
    arrange();
    await show(catalogue);
    expect(intro() !== null).toBe(opens);
    expect(localStorage.getItem(TOUR_INTRO_KEY) !== null).toBe(opens);
  });

  it("opens once a later check reports no update", async () => {
    useAppStore.setState({ hasUpdate: true });
    await show([defaultModel()]);
    expect(intro()).toBeNull();
    await act(async () => useAppStore.setState({ hasUpdate: false }));
    expect(intro()).not.toBeNull();
  });

  it("never offers the intro to a user who has the default model installed, and remembers that", async () => {
    await show([other, installedDefault]);
    expect(intro()).toBeNull();
    expect(localStorage.getItem(TOUR_INTRO_KEY)).not.toBeNull();
  });
});
