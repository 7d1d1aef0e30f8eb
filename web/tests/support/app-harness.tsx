// The whole page rendered in jsdom against a stand-in network that is started once per test file.
import { createRoot, type Root } from "react-dom/client";
import { afterAll, afterEach, beforeAll, beforeEach, expect, vi } from "vitest";
import { App } from "../../app/App.tsx";
import { loadRouteViews } from "../../app/route-views.tsx";
import { queryClient } from "../../core/store/query-client.ts";
import { Localnet } from "./localnet.ts";

export interface AppHarness {
  /** The running stand-in network (set once the file's tests start). */
  readonly net: Localnet;
  /** Renders the page from "/" into a fresh document body. */
  startPage(): void;
}

/** Registers the file's hooks; console errors are silenced and spied on. */
export function startAppHarness(): AppHarness {
  let net: Localnet | undefined;
  let root: Root | undefined;
  beforeAll(async () => {
    net = await Localnet.start();
    // The built page reads its route views behind the splash page; here they are read once, before
    // the first test, rather than within one test's time.
    await loadRouteViews();
  });
  afterAll(() => net?.stop());
  beforeEach(() => {
    vi.spyOn(console, "error").mockImplementation(() => {});
    queryClient.clear();
    window.history.replaceState(null, "", "/");
  });
  afterEach(() => {
    root?.unmount();
    root = undefined;
    vi.restoreAllMocks();
  });
  return {
    get net() {
      return net!;
    },
    startPage() {
      const element = document.createElement("div");
      document.body.replaceChildren(element);
      root = createRoot(element);
      root.render(<App />);
    },
  };
}

export const landsOn = (path: string) =>
  vi.waitFor(() => expect(window.location.pathname).toBe(path), { timeout: 10_000 });
