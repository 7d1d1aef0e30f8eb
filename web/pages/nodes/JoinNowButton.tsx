// The call-out shown while the member has no active node: it leads to the node shop.
import { useLayoutEffect, useRef, useState } from "react";
import { FrameCanvas, type FramePicture } from "../../core/views/FrameCanvas.tsx";
import { unlock222Image } from "../shared/page-images.ts";
import { openNodeShop } from "./node-shop.ts";

// Three rings around the button pulse in a loop of 1.5 s, one step a beat of the frame clock:
// they grow outwards from the button and fade.
const PULSE_STEPS = 3;
const RINGS = 3;
const WIDEST = 1.4;
const TALLEST = 1.8;
const pulseStep = (frame: number) => frame % PULSE_STEPS;

interface Box {
  width: number;
  height: number;
}

function ringsDrawer(button: Box) {
  return (context: CanvasRenderingContext2D, step: number, width: number, height: number) => {
    context.strokeStyle = "#34fdad";
    context.lineWidth = 1;
    for (let ring = 0; ring < RINGS; ring += 1) {
      const grown = (step + ring / RINGS) / PULSE_STEPS;
      const ringWidth = button.width * (1 + (WIDEST - 1) * grown);
      const ringHeight = button.height * (1 + (TALLEST - 1) * grown);
      context.globalAlpha = 0.8 * (1 - grown);
      context.beginPath();
      context.roundRect(
        (width - ringWidth) / 2,
        (height - ringHeight) / 2,
        ringWidth,
        ringHeight,
        18 * (1 + grown / 2),
      );
      context.stroke();
    }
  };
}

export function JoinNowButton() {
  const button = useRef<HTMLButtonElement>(null);
  // The rings' canvas is sized to the button once it is laid out, and centred on it.
  const [rings, setRings] = useState<Box & { button: Box; picture: FramePicture }>();
  useLayoutEffect(() => {
    const element = button.current;
    if (!element) return;
    const box = { width: element.offsetWidth, height: element.offsetHeight };
    setRings({
      width: Math.ceil(box.width * WIDEST) + 2,
      height: Math.ceil(box.height * TALLEST) + 2,
      button: box,
      picture: { steps: PULSE_STEPS, step: pulseStep, draw: ringsDrawer(box) },
    });
  }, []);
  return (
    <div className="join-now">
      <img className="join-now__picture" src={unlock222Image} alt="" />
      <p className="join-now__text">
        Earn up to <span className="join-now__highlight">25%</span> USDT commission
      </p>
      <div className="join-now__action">
        {rings && (
          <FrameCanvas
            className="join-now__rings"
            width={rings.width}
            height={rings.height}
            style={{ left: (rings.button.width - rings.width) / 2, top: (rings.button.height - rings.height) / 2 }}
            picture={rings.picture}
          />
        )}
        <button ref={button} type="button" className="join-now__button" onClick={openNodeShop}>
          Join now
        </button>
      </div>
    </div>
  );
}
