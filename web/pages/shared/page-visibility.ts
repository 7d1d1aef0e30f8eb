// Whether the window shows the page: not while it is hidden, minimised or otherwise out of sight
// (the page's visibility). A looping clip pauses meanwhile.
import { useSyncExternalStore } from "react";

function subscribe(changed: () => void): () => void {
  document.addEventListener("visibilitychange", changed);
  return () => document.removeEventListener("visibilitychange", changed);
}

const isShown = () => document.visibilityState !== "hidden";

/** True while the page is in sight; the component renders again when that changes. */
export function usePageShown(): boolean {
  return useSyncExternalStore(subscribe, isShown, () => true);
}
