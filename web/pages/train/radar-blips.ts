// The radar's decorative blips: every step adds one at a random place, or, with five shown,
// removes the oldest.

export const RADAR_SIZE = 136;
export const MAX_BLIPS = 5;
const CENTRE = RADAR_SIZE / 2;
const INNER = 0.3 * CENTRE;
const OUTER = 0.8 * CENTRE;

export interface Blip {
  id: number;
  x: number;
  y: number;
}

/** `random` answers numbers in [0, 1), like Math.random. */
export function nextBlips(blips: readonly Blip[], random: () => number, id: number): Blip[] {
  if (blips.length >= MAX_BLIPS) return blips.slice(1);
  const angle = random() * 2 * Math.PI;
  const distance = INNER + random() * (OUTER - INNER);
  return [...blips, { id, x: CENTRE + distance * Math.cos(angle), y: CENTRE + distance * Math.sin(angle) }];
}
