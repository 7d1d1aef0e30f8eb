// One clock for every moving picture of the page. The pictures step twice a second, all on the
// same beat, so one beat is one screen update however many of them are shown (each update costs
// the web engine a few milliseconds whatever it repaints); the clock stands still while the page
// is out of sight (hidden or minimised) or nothing moves.

export const FRAME_MS = 500;

/** Called on every beat with the number of the beat, which only grows. */
export type FrameListener = (frame: number) => void;

const listeners = new Set<FrameListener>();
let timer: ReturnType<typeof setInterval> | undefined;
let frame = 0;

function beat() {
  frame += 1;
  for (const listener of listeners) listener(frame);
}

function startOrStop() {
  const moving = listeners.size > 0 && document.visibilityState !== "hidden";
  if (moving && timer === undefined) timer = setInterval(beat, FRAME_MS);
  if (!moving && timer !== undefined) {
    clearInterval(timer);
    timer = undefined;
  }
}

/** Calls `listener` now with the current beat and then on every beat; the answer stops it. */
export function onFrame(listener: FrameListener): () => void {
  if (listeners.size === 0) document.addEventListener("visibilitychange", startOrStop);
  listeners.add(listener);
  listener(frame);
  startOrStop();
  return () => {
    listeners.delete(listener);
    if (listeners.size === 0) document.removeEventListener("visibilitychange", startOrStop);
    startOrStop();
  };
}
