// The layers that the Escape key closes: dialogs and panels register while they are open, and
// Escape closes only the one opened last, so a question asked over a panel goes first.
import { useEffect, useEffectEvent } from "react";

const layers: { close(): void }[] = [];

function onKeyDown(event: KeyboardEvent): void {
  if (event.key !== "Escape") return;
  const top = layers.at(-1);
  if (top === undefined) return;
  event.preventDefault();
  top.close();
}

/** Registers a layer on top of the others; answers the function that removes it. */
export function pushEscapeLayer(close: () => void): () => void {
  const layer = { close };
  layers.push(layer);
  if (layers.length === 1) document.addEventListener("keydown", onKeyDown);
  return () => {
    const index = layers.indexOf(layer);
    if (index !== -1) layers.splice(index, 1);
    if (layers.length === 0) document.removeEventListener("keydown", onKeyDown);
  };
}

/** While the calling view is mounted, it is a layer that Escape closes with `close` (the latest one given). */
export function useEscapeLayer(close: () => void): void {
  const latest = useEffectEvent(close);
  useEffect(() => pushEscapeLayer(() => latest()), []);
}
