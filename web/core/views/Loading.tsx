// The spinner: an arc turning a quarter turn on every beat of the page's frame clock, in step
// with every other moving picture of the page.
import { FrameCanvas, type FramePicture } from "./FrameCanvas.tsx";
import "./loading.css";

const QUARTERS = 4;
const quarter = (frame: number) => frame % QUARTERS;

// The ring and its arc in a box of 24 units, as the spinner's picture was drawn.
function drawSpinner(context: CanvasRenderingContext2D, step: number, size: number) {
  context.scale(size / 24, size / 24);
  context.lineWidth = 3;
  context.strokeStyle = "#009874";
  context.globalAlpha = 0.25;
  context.beginPath();
  context.arc(12, 12, 10, 0, 2 * Math.PI);
  context.stroke();
  context.globalAlpha = 1;
  context.lineCap = "round";
  const start = -Math.PI / 2 + (step * Math.PI) / 2;
  context.beginPath();
  context.arc(12, 12, 10, start, start + Math.PI / 2);
  context.stroke();
}

const SPINNER: FramePicture = { steps: QUARTERS, step: quarter, draw: drawSpinner };

export function Loading({ size = 24 }: { size?: number }) {
  return (
    <FrameCanvas
      className="loading-spinner"
      width={size}
      height={size}
      picture={SPINNER}
      role="progressbar"
      aria-busy={true}
    />
  );
}
