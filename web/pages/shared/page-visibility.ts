// Whether the window shows the page: not while it is hidden, minimised or otherwise out of sight
// (the page's visibility). A looping clip pauses meanwhile, and a view that follows a store with
// it changes nothing on the page until the page is in sight again.
import { useCallback, useSyncExternalStore } from "react";
import type { StoreApi } from "zustand";

function subscribe(changed: () => void): () => void {
  document.addEventListener("visibilitychange", changed);
  return () => document.removeEventListener("visibilitychange", changed);
}

const isShown = () => document.visibilityState !== "hidden";

/** True while the page is in sight; the component renders again when that changes. */
export function usePageShown(): boolean {
  return useSyncExternalStore(subscribe, isShown, () => true);
}

/**
 * The store's slice, followed while the page is in sight: a change made while it is out of sight
 * renders the component only once the page shows again, with the slice as it is then. `select`
 * answers a part of the state as the store holds it, never a value made anew on each call.
 */
export function useSliceWhileShown<S, T>(
  store: Pick<StoreApi<S>, "getState" | "subscribe">,
  select: (state: S) => T,
): T {
  const subscribeWhileShown = useCallback(
    (changed: () => void) => {
      const leaveStore = store.subscribe(() => {
        if (isShown()) changed();
      });
      const leavePage = subscribe(changed);
      return () => {
        leaveStore();
        leavePage();
      };
    },
    [store],
  );
  return useSyncExternalStore(subscribeWhileShown, () => select(store.getState()));
}
