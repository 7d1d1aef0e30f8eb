// A status dot: a loader while loading, red on error, else green with two pinging rings.
import { FrameCanvas, type FramePicture } from "../../core/views/FrameCanvas.tsx";
import { Loading } from "../../core/views/Loading.tsx";
import "./shared.css";

const DOT = 8;
const RING_STEPS = 4;
const LARGEST = 2.5;
// The rings' canvas holds the largest ring, centred on the dot.
const PING_SIZE = DOT * LARGEST;
const pingStep = (frame: number) => frame % RING_STEPS;

// Each ring grows from the dot towards two and a half times its size and fades, a step on every
// beat of the frame clock; the late ring is half a cycle behind.
function drawRings(context: CanvasRenderingContext2D, step: number, size: number) {
  context.fillStyle = "#34fdad";
  for (const ring of [step, (step + RING_STEPS / 2) % RING_STEPS]) {
    const grown = ring / RING_STEPS;
    context.globalAlpha = 0.75 * (1 - grown);
    context.beginPath();
    context.arc(size / 2, size / 2, (DOT / 2) * (1 + (LARGEST - 1) * grown), 0, 2 * Math.PI);
    context.fill();
  }
}

const RINGS: FramePicture = { steps: RING_STEPS, step: pingStep, draw: drawRings };

export interface AnimationPingProps {
  isLoading?: boolean;
  isError?: boolean;
}

export function AnimationPing({ isLoading = false, isError = false }: AnimationPingProps) {
  if (isLoading) return <Loading size={12} />;
  if (isError) return <span className="status-dot status-dot--error" data-status="error" />;
  return (
    <span className="status-dot status-dot--ok" data-status="ok">
      <FrameCanvas className="status-dot__rings" width={PING_SIZE} height={PING_SIZE} picture={RINGS} />
    </span>
  );
}
