// The first-run tour's rules: when the intro is offered, which step applies on which page, and
// where the highlight and its tooltip stand.
import type { ModelRecord } from "../../work/models/model-record.ts";
import { DEFAULT_MODEL_ID } from "../../work/loop/default-model.ts";
import { MANAGE_MODELS_PATH } from "../shared/route-paths.ts";

/** Written once the intro was offered or the default model was found installed. */
export const TOUR_INTRO_KEY = "show_tour_intro_at";

export interface IntroFacts {
  /** An update check has completed and found no update (or there is no self-update service). */
  noUpdate: boolean;
  catalogue: readonly ModelRecord[] | undefined;
  /** The stored "show_tour_intro_at", null when absent. */
  introShownAt: string | null;
}

/** "mark": write the key and stop; "open": write it and open the intro; "none": nothing. */
export type IntroAction = "none" | "mark" | "open";

export function introAction({ noUpdate, catalogue, introShownAt }: IntroFacts): IntroAction {
  if (!noUpdate || catalogue === undefined || catalogue.length === 0) return "none";
  const model = catalogue.find((candidate) => candidate.id === DEFAULT_MODEL_ID);
  if (model === undefined) return "none";
  if (model.localImage !== undefined) return "mark";
  return introShownAt === null ? "open" : "none";
}

export interface Inset {
  top: number;
  bottom: number;
  left: number;
  right: number;
}

export interface TourStep {
  elementId: string;
  title: string;
  message: string;
  position: "right" | "bottom";
  show: boolean;
  xOffset?: number;
  yOffset?: number;
  /** A selector inside the target; absent, or the target's own id, means the whole target. */
  clickTarget?: string;
  boundingInset?: Inset;
}

export function tourSteps(pathname: string, t: (key: string) => string): TourStep[] {
  const onModelsPage = pathname === MANAGE_MODELS_PATH;
  return [
    {
      elementId: "tab-menu-manage-models",
      title: t("tour.label.step_1_title"),
      message: t("tour.label.step_1_description"),
      position: "right",
      show: !onModelsPage,
    },
    {
      elementId: DEFAULT_MODEL_ID,
      title: t("tour.label.step_2_title"),
      message: t("tour.label.step_2_description"),
      position: "bottom",
      show: onModelsPage,
      xOffset: 108,
      yOffset: -20,
      clickTarget: "button",
    },
  ];
}

/** The first step that applies; -1 when none does. */
export function currentStepIndex(steps: readonly TourStep[]): number {
  return steps.findIndex((step) => step.show);
}

export function clicksWholeTarget(step: TourStep): boolean {
  return step.clickTarget === undefined || step.clickTarget === step.elementId;
}

export interface Box {
  left: number;
  top: number;
  width: number;
  height: number;
}

/**
 * How the overlay's own coordinates relate to measured boxes: a measured position p stands at
 * (p − origin) ÷ zoom in the overlay. Measured on the page, so it holds whatever zoom the page
 * carries and however the engine reports zoomed boxes.
 */
export interface OverlayFrame {
  originLeft: number;
  originTop: number;
  zoom: number;
}

/** A measured box in the overlay's coordinates. */
export function toOverlay(box: Box, frame: OverlayFrame): Box {
  return {
    left: (box.left - frame.originLeft) / frame.zoom,
    top: (box.top - frame.originTop) / frame.zoom,
    width: box.width / frame.zoom,
    height: box.height / frame.zoom,
  };
}

const NO_INSET: Inset = { top: 0, bottom: 0, left: 0, right: 0 };

/** The highlight box: the target in overlay coordinates, shrunk by the step's insets. */
export function highlightBox(target: Box, inset: Inset = NO_INSET): Box {
  return {
    left: target.left + inset.left,
    top: target.top + inset.top,
    width: target.width - inset.left - inset.right,
    height: target.height - inset.top - inset.bottom,
  };
}

const TOOLTIP_GAP = 16;

/** Where the tooltip stands, from the target and the tooltip's size, both in overlay coordinates. */
export function tooltipPlace(
  target: Box,
  tooltip: { width: number; height: number },
  step: Pick<TourStep, "position" | "xOffset" | "yOffset">,
): { left: number; top: number } {
  const xOffset = step.xOffset ?? 0;
  if (step.position === "right") {
    return {
      left: target.left + target.width + TOOLTIP_GAP + xOffset,
      top: target.top + (target.height - tooltip.height) / 2,
    };
  }
  const centring = (target.width - tooltip.width) / 2;
  return {
    left: target.left + (centring > 0 ? centring : 0) + xOffset,
    top: target.top + target.height + TOOLTIP_GAP + (step.yOffset ?? 0),
  };
}
