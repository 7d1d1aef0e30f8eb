// A small moving picture on the page's frame clock: a canvas, repainted in place on the beats
// where its picture changes. It moves no box and changes no layout, so a beat repaints only the
// canvas itself.
import { useEffect, useRef, type CSSProperties } from "react";
import { onFrame } from "./frame-clock.ts";

// The canvas holds twice as many pixels as it shows, so it stays sharp on a zoomed page.
const SHARPNESS = 2;

export interface FrameCanvasProps {
  /** Width and height in page pixels. */
  width: number;
  height: number;
  /** The step of the picture on a beat; the canvas is drawn again only when it changes. */
  step: (frame: number) => number;
  /** Draws step `step` on a clear box of `width` × `height` page pixels. */
  draw: (context: CanvasRenderingContext2D, step: number, width: number, height: number) => void;
  className?: string;
  style?: CSSProperties;
  role?: string;
  "aria-busy"?: boolean;
}

export function FrameCanvas({ width, height, step, draw, className, style, ...aria }: FrameCanvasProps) {
  const canvas = useRef<HTMLCanvasElement>(null);
  useEffect(() => {
    const context = canvas.current?.getContext("2d");
    if (!context) return undefined;
    let drawn: number | undefined;
    return onFrame((frame) => {
      const next = step(frame);
      if (next === drawn) return;
      drawn = next;
      context.setTransform(SHARPNESS, 0, 0, SHARPNESS, 0, 0);
      context.clearRect(0, 0, width, height);
      draw(context, next, width, height);
    });
  }, [width, height, step, draw]);
  return (
    <canvas
      ref={canvas}
      className={className}
      width={width * SHARPNESS}
      height={height * SHARPNESS}
      style={{ ...style, width, height }}
      {...aria}
    />
  );
}
