// Small line pictures of the pages, drawn in the current text colour on a 24 × 24 grid.
import type { ReactNode } from "react";
import { FrameCanvas, type FramePicture } from "../../core/views/FrameCanvas.tsx";
import { FRAME_MS } from "../../core/views/frame-clock.ts";

interface IconProps {
  size?: number;
}

export function LineIcon({ size, children }: { size: number; children: ReactNode }) {
  return (
    <svg
      width={size}
      height={size}
      viewBox="0 0 24 24"
      aria-hidden="true"
      fill="none"
      stroke="currentColor"
      strokeWidth={1.5}
      strokeLinecap="round"
      strokeLinejoin="round"
    >
      {children}
    </svg>
  );
}

export function WalletIcon({ size = 24 }: IconProps) {
  return (
    <LineIcon size={size}>
      <path d="M4 7h14a2 2 0 0 1 2 2v9a2 2 0 0 1-2 2H6a2 2 0 0 1-2-2V7z" />
      <path d="M4 7l11-3v3M15 13.5h2" />
    </LineIcon>
  );
}

export function CloudIcon({ size = 16 }: IconProps) {
  return (
    <LineIcon size={size}>
      <path d="M7 18a4.5 4.5 0 0 1-.5-9A6 6 0 0 1 18 9.5a4.3 4.3 0 0 1-.5 8.5H7z" />
    </LineIcon>
  );
}

export function DockerIcon({ size = 16 }: IconProps) {
  return (
    <LineIcon size={size}>
      <path d="M3 12h16.5c.8-1.2 1.8-1.8 2.5-1.8-.3 5-4.5 8.8-10 8.8-4.4 0-7.9-2.7-9-7z" />
      <path d="M6 9h3v3H6zM9 9h3v3H9zM12 9h3v3h-3zM9 6h3v3H9z" />
    </LineIcon>
  );
}

export function DocumentIcon({ size = 20 }: IconProps) {
  return (
    <LineIcon size={size}>
      <path d="M7 3h7l5 5v12a1 1 0 0 1-1 1H7a1 1 0 0 1-1-1V4a1 1 0 0 1 1-1z" />
      <path d="M14 3v5h5M9 13h6M9 17h4" />
    </LineIcon>
  );
}

export function ChevronIcon({ size = 16 }: IconProps) {
  return (
    <LineIcon size={size}>
      <path d="M6 9l6 6 6-6" />
    </LineIcon>
  );
}

export function TickIcon({ size = 16 }: IconProps) {
  return (
    <LineIcon size={size}>
      <path d="M5 12.5l4.5 4.5L19 7.5" />
    </LineIcon>
  );
}

export function WifiIcon({ size = 14 }: IconProps) {
  return (
    <LineIcon size={size}>
      <path d="M2.5 9a14 14 0 0 1 19 0M5.5 12.5a9.5 9.5 0 0 1 13 0M8.5 16a5 5 0 0 1 7 0M12 19.5h.01" />
    </LineIcon>
  );
}

export function RamIcon({ size = 14 }: IconProps) {
  return (
    <LineIcon size={size}>
      <rect x="3" y="7" width="18" height="9" rx="1" />
      <path d="M7 10v3M11 10v3M15 10v3M6 16v3M10 16v3M14 16v3M18 16v3" />
    </LineIcon>
  );
}

export function CpuIcon({ size = 14 }: IconProps) {
  return (
    <LineIcon size={size}>
      <rect x="6" y="6" width="12" height="12" rx="1.5" />
      <path d="M9 3v3M15 3v3M9 18v3M15 18v3M3 9h3M3 15h3M18 9h3M18 15h3" />
    </LineIcon>
  );
}

const HOURGLASS = "M7 3h10M7 21h10M8 3c0 5 8 5 8 9s-8 4-8 9M16 3c0 5-8 5-8 9s8 4 8 9";
// The hourglass stands for a second, then turns over at once, and again.
const HOURGLASS_STEPS = 2;
const hourglassStep = (frame: number) => Math.floor((frame * FRAME_MS) / 1000) % HOURGLASS_STEPS;

function drawHourglass(context: CanvasRenderingContext2D, step: number, size: number) {
  context.scale(size / 24, size / 24);
  context.translate(12, 12);
  context.rotate(step * Math.PI);
  context.translate(-12, -12);
  context.strokeStyle = getComputedStyle(context.canvas).color;
  context.lineWidth = 1.5;
  context.lineCap = "round";
  context.lineJoin = "round";
  context.stroke(new Path2D(HOURGLASS));
}

const HOURGLASS_PICTURE: FramePicture = { steps: HOURGLASS_STEPS, step: hourglassStep, draw: drawHourglass };

/** An hourglass turning in a loop. */
export function HourglassIcon({ size = 16 }: IconProps) {
  return <FrameCanvas className="hourglass" width={size} height={size} picture={HOURGLASS_PICTURE} />;
}

export function WarningIcon({ size = 16 }: IconProps) {
  return (
    <LineIcon size={size}>
      <path d="M12 3.5l9.5 16.5h-19z" />
      <path d="M12 10v4.5M12 17.5h.01" />
    </LineIcon>
  );
}

export function CheckCircleIcon({ size = 16 }: IconProps) {
  return (
    <LineIcon size={size}>
      <circle cx="12" cy="12" r="9" />
      <path d="M8 12.5l2.8 2.8L16.5 9.5" />
    </LineIcon>
  );
}

export function ClockIcon({ size = 14 }: IconProps) {
  return (
    <LineIcon size={size}>
      <circle cx="12" cy="12" r="9" />
      <path d="M12 7v5l3 2" />
    </LineIcon>
  );
}

export function DownloadIcon({ size = 12 }: IconProps) {
  return (
    <LineIcon size={size}>
      <path d="M12 4v11M7.5 10.5L12 15l4.5-4.5M5 19.5h14" />
    </LineIcon>
  );
}

export function ArrowRightIcon({ size = 16 }: IconProps) {
  return (
    <LineIcon size={size}>
      <path d="M5 12h14M13 6l6 6-6 6" />
    </LineIcon>
  );
}

export function SearchIcon({ size = 16 }: IconProps) {
  return (
    <LineIcon size={size}>
      <circle cx="11" cy="11" r="6.5" />
      <path d="M16 16l4.5 4.5" />
    </LineIcon>
  );
}

export function TrashIcon({ size = 16 }: IconProps) {
  return (
    <LineIcon size={size}>
      <path d="M4.5 7h15M9.5 7V4.5h5V7M6.5 7l1 13h9l1-13M10 11v5.5M14 11v5.5" />
    </LineIcon>
  );
}
