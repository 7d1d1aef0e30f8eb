// The highlight overlay of the tour: a transparent layer over the whole page that catches every
// click, a box around the current step's target with everything outside it darkened, the
// step's tooltip, and a click hint where the user is to click. Boxes are measured against a
// probe inside the layer, so the overlay lines up whatever zoom the page carries.
import { useEffect, useLayoutEffect, useRef, useState, type CSSProperties } from "react";
import {
  clicksWholeTarget,
  highlightBox,
  toOverlay,
  tooltipPlace,
  type Box,
  type OverlayFrame,
  type TourStep,
} from "./tour-rules.ts";
import "./tour.css";

export interface HighlightTourProps {
  steps: TourStep[];
  isActive: boolean;
  currentStep: number;
  onTourEnd(): void;
}

interface Layout {
  box: Box;
  clickBox: Box | null;
  tooltip: { left: number; top: number };
}

const PROBE_SIZE = 100;
const REMEASURE_MS = 250;
const END_AFTER_CLICK_MS = 300;

export function HighlightTour({ steps, isActive, currentStep, onTourEnd }: HighlightTourProps) {
  const probe = useRef<HTMLDivElement>(null);
  const tooltip = useRef<HTMLDivElement>(null);
  const [layout, setLayout] = useState<Layout | null>(null);
  const step = isActive ? steps[currentStep] : undefined;
  const endTimer = useRef<ReturnType<typeof setTimeout> | undefined>(undefined);

  useLayoutEffect(() => {
    if (step === undefined) {
      // eslint-disable-next-line react-hooks/set-state-in-effect -- the layout is measured from the document after each change of step; without a step there is none
      setLayout(null);
      return undefined;
    }
    const measure = () => {
      const next = probe.current === null ? null : measureLayout(step, probe.current, tooltip.current);
      setLayout((previous) => (sameLayout(previous, next) ? previous : next));
    };
    measure();
    const frame = requestAnimationFrame(measure);
    const timer = setInterval(measure, REMEASURE_MS);
    window.addEventListener("resize", measure);
    return () => {
      cancelAnimationFrame(frame);
      clearInterval(timer);
      window.removeEventListener("resize", measure);
    };
  }, [step, steps]);

  useEffect(() => () => clearTimeout(endTimer.current), []);

  if (!isActive || steps.length === 0) return null;

  const press = () => {
    if (step === undefined) return;
    const target = document.getElementById(step.elementId);
    const clicked = clicksWholeTarget(step) ? target : target?.querySelector(step.clickTarget!);
    if (clicked instanceof HTMLElement) clicked.click();
    if (currentStep === steps.length - 1) endTimer.current = setTimeout(onTourEnd, END_AFTER_CLICK_MS);
  };

  const whole = step !== undefined && clicksWholeTarget(step);
  return (
    <div className="tour-layer" data-testid="tour-layer" onClick={(event) => event.stopPropagation()}>
      <div ref={probe} className="tour-layer__probe" style={{ width: PROBE_SIZE, height: PROBE_SIZE }} />
      {step === undefined || layout === null ? null : (
        <>
          <div
            className={whole ? "tour-highlight tour-highlight--clickable" : "tour-highlight"}
            data-testid="tour-highlight"
            style={boxStyle(layout.box)}
            onClick={whole ? press : undefined}
          >
            {whole ? <ClickHint size={112} /> : null}
          </div>
          {layout.clickBox === null ? null : (
            <div className="tour-click-area" style={boxStyle(layout.clickBox)} onClick={press}>
              <ClickHint size={80} />
            </div>
          )}
          <div
            ref={tooltip}
            className={`tour-tooltip tour-tooltip--${step.position}`}
            style={{ left: layout.tooltip.left, top: layout.tooltip.top }}
          >
            <strong className="tour-tooltip__title">{step.title}</strong>
            <span className="tour-tooltip__message">{step.message}</span>
          </div>
        </>
      )}
    </div>
  );
}

function measureLayout(step: TourStep, probe: HTMLElement, tooltip: HTMLElement | null): Layout | null {
  const target = document.getElementById(step.elementId);
  if (target === null) return null;
  const probeBox = probe.getBoundingClientRect();
  const frame: OverlayFrame = {
    originLeft: probeBox.left,
    originTop: probeBox.top,
    zoom: probeBox.width > 0 ? probeBox.width / PROBE_SIZE : 1,
  };
  const targetBox = toOverlay(target.getBoundingClientRect(), frame);
  const inner = clicksWholeTarget(step) ? null : target.querySelector(step.clickTarget!);
  const tooltipBox = tooltip === null ? { width: 0, height: 0 } : toOverlay(tooltip.getBoundingClientRect(), frame);
  return {
    box: highlightBox(targetBox, step.boundingInset),
    clickBox: inner === null ? null : toOverlay(inner.getBoundingClientRect(), frame),
    tooltip: tooltipPlace(targetBox, tooltipBox, step),
  };
}

function sameBox(a: Box | null, b: Box | null): boolean {
  if (a === null || b === null) return a === b;
  return a.left === b.left && a.top === b.top && a.width === b.width && a.height === b.height;
}

function sameLayout(a: Layout | null, b: Layout | null): boolean {
  if (a === null || b === null) return a === b;
  return (
    sameBox(a.box, b.box) &&
    sameBox(a.clickBox, b.clickBox) &&
    a.tooltip.left === b.tooltip.left &&
    a.tooltip.top === b.tooltip.top
  );
}

function boxStyle(box: Box): CSSProperties {
  return { left: box.left, top: box.top, width: box.width, height: box.height };
}

/** A pulsing ring with a pointing hand, centred in the area to click. */
function ClickHint({ size }: { size: number }) {
  return (
    <span className="tour-hint" style={{ width: size, height: size }} aria-hidden="true">
      <span className="tour-hint__ring" />
      <svg className="tour-hint__hand" width={size / 3} height={size / 3} viewBox="0 0 24 24">
        <path
          d="M9 11V5.5a1.5 1.5 0 0 1 3 0V10l4.2.8a2 2 0 0 1 1.6 2.2l-.6 4.5A3 3 0 0 1 14.2 20H11a3 3 0 0 1-2.4-1.2L5.5 14.6a1.4 1.4 0 0 1 2.1-1.8L9 14z"
          fill="#ffffff"
          stroke="#009874"
          strokeWidth="1.2"
          strokeLinejoin="round"
        />
      </svg>
    </span>
  );
}
