// A decorative radar: a turning scan beam over the radar picture and blips that come and go, on
// the page's frame clock (so they stand still while the page is out of sight). The blips are
// plain dots: a blurred glow would be blurred again on every beat, since the beam repaints the
// radar's whole place.
import { useEffect, useRef, useState } from "react";
import { FrameCanvas, type FramePicture } from "../../core/views/FrameCanvas.tsx";
import { FRAME_MS, onFrame } from "../../core/views/frame-clock.ts";
import { radarIcon, scanIcon } from "../shared/page-images.ts";
import { nextBlips, RADAR_SIZE, type Blip } from "./radar-blips.ts";

export const RADAR_STEP_MS = 2000;
const BEATS_PER_BLIP = RADAR_STEP_MS / FRAME_MS;
// The beam turns once in three seconds, a step on every beat.
const BEAM_STEPS = 3000 / FRAME_MS;
const beamStep = (frame: number) => frame % BEAM_STEPS;

// The radar picture and the beam over it are drawn together, once for each of the beam's steps,
// so a beat repaints one picture in the radar's place.
let pictures: { radar: HTMLImageElement; beam: HTMLImageElement } | undefined;
function loaded(src: string): HTMLImageElement {
  const image = new Image();
  image.src = src;
  return image;
}

function drawBeam(context: CanvasRenderingContext2D, step: number, size: number) {
  pictures ??= { radar: loaded(radarIcon), beam: loaded(scanIcon) };
  const { radar, beam } = pictures;
  if (!radar.complete || !beam.complete) return false;
  context.drawImage(radar, 0, 0, size, size);
  context.translate(size / 2, size / 2);
  context.rotate((step * 2 * Math.PI) / BEAM_STEPS);
  context.drawImage(beam, -size / 2, -size / 2, size, size);
  return true;
}

const BEAM: FramePicture = { steps: BEAM_STEPS, step: beamStep, draw: drawBeam };

export function TrainRadar() {
  const [blips, setBlips] = useState<Blip[]>([]);
  const nextId = useRef(0);
  useEffect(() => {
    let beats = -1;
    return onFrame(() => {
      beats += 1;
      if (beats === 0 || beats % BEATS_PER_BLIP !== 0) return;
      nextId.current += 1;
      const id = nextId.current;
      setBlips((shown) => nextBlips(shown, Math.random, id));
    });
  }, []);
  return (
    <div className="train-radar" style={{ width: RADAR_SIZE, height: RADAR_SIZE }}>
      <FrameCanvas className="train-radar__scan" width={RADAR_SIZE} height={RADAR_SIZE} picture={BEAM} />
      {blips.map((blip) => (
        <span key={blip.id} className="train-radar__blip" style={{ left: blip.x, top: blip.y }} />
      ))}
    </div>
  );
}
