// A small moving picture on the page's frame clock. Each of its steps is drawn once, on a canvas
// of its own stacked with the others, the first time it is shown; a beat that changes the step
// shows that step's canvas in place of the last one. Nothing is drawn again, no box moves and no
// layout changes, so a beat only repaints the picture's place from pixels already drawn.
import { useEffect, useRef, type CSSProperties } from "react";
import { onFrame } from "./frame-clock.ts";

// The canvases hold twice as many pixels as they show, so they stay sharp on a zoomed page.
const SHARPNESS = 2;

/** A moving picture: its steps, the step shown on a beat, and how a step is drawn. */
export interface FramePicture {
  /** How many pictures the steps make: `step` answers 0 up to `steps` - 1. */
  steps: number;
  /** The step of the picture on a beat. */
  step: (frame: number) => number;
  /**
   * Draws step `step` on a clear box of `width` × `height` page pixels; answers false when it
   * cannot draw it yet (a picture still loading), and is asked again when the step comes round.
   */
  draw: (context: CanvasRenderingContext2D, step: number, width: number, height: number) => boolean | void;
}

export interface FrameCanvasProps {
  /** Width and height in page pixels. */
  width: number;
  height: number;
  picture: FramePicture;
  className?: string;
  style?: CSSProperties;
  role?: string;
  "aria-busy"?: boolean;
}

export function FrameCanvas({ width, height, picture, className, style, ...aria }: FrameCanvasProps) {
  const stack = useRef<HTMLSpanElement>(null);
  useEffect(() => {
    const canvases = [...(stack.current?.children ?? [])] as HTMLCanvasElement[];
    for (const canvas of canvases) canvas.style.visibility = "hidden";
    const drawn = new Set<number>();
    let shown: HTMLCanvasElement | undefined;
    return onFrame((frame) => {
      const next = picture.step(frame);
      const canvas = canvases[next];
      if (canvas === undefined) return;
      if (!drawn.has(next)) {
        const context = canvas.getContext("2d");
        if (!context) return;
        context.setTransform(SHARPNESS, 0, 0, SHARPNESS, 0, 0);
        context.clearRect(0, 0, width, height);
        if (picture.draw(context, next, width, height) !== false) drawn.add(next);
      }
      if (canvas === shown) return;
      if (shown !== undefined) shown.style.visibility = "hidden";
      canvas.style.visibility = "visible";
      shown = canvas;
    });
  }, [width, height, picture]);
  return (
    <span ref={stack} className={className} style={{ display: "inline-grid", ...style, width, height }} {...aria}>
      {Array.from({ length: picture.steps }, (_, index) => (
        <canvas
          key={index}
          width={width * SHARPNESS}
          height={height * SHARPNESS}
          style={{ gridArea: "1 / 1", width, height, visibility: "hidden" }}
        />
      ))}
    </span>
  );
}
