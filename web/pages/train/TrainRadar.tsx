// A decorative radar: a turning scan beam and blips that come and go (not while the page is out
// of sight).
import { useEffect, useRef, useState } from "react";
import { radarIcon, scanIcon } from "../shared/page-images.ts";
import { usePageShown } from "../shared/page-visibility.ts";
import { nextBlips, RADAR_SIZE, type Blip } from "./radar-blips.ts";

export const RADAR_STEP_MS = 2000;

export function TrainRadar() {
  const [blips, setBlips] = useState<Blip[]>([]);
  const nextId = useRef(0);
  const shown = usePageShown();
  useEffect(() => {
    if (!shown) return undefined;
    const timer = setInterval(() => {
      nextId.current += 1;
      const id = nextId.current;
      setBlips((shown) => nextBlips(shown, Math.random, id));
    }, RADAR_STEP_MS);
    return () => clearInterval(timer);
  }, [shown]);
  return (
    <div className="train-radar" style={{ width: RADAR_SIZE, height: RADAR_SIZE }}>
      <img className="train-radar__picture" src={radarIcon} alt="" width={RADAR_SIZE} height={RADAR_SIZE} />
      <img className="train-radar__scan" src={scanIcon} alt="" width={RADAR_SIZE} height={RADAR_SIZE} />
      {blips.map((blip) => (
        <span key={blip.id} className="train-radar__blip" style={{ left: blip.x, top: blip.y }} />
      ))}
    </div>
  );
}
