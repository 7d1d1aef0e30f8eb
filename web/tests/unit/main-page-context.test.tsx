import { act } from "react";
import { createRoot } from "react-dom/client";
import { afterEach, describe, expect, it, vi } from "vitest";
import {
  MainPageContextProvider,
  useMainPageContext,
  type MainPageContextValue,
} from "../../work/loop/MainPageContext.tsx";

(globalThis as { IS_REACT_ACT_ENVIRONMENT?: boolean }).IS_REACT_ACT_ENVIRONMENT = true;

afterEach(() => vi.restoreAllMocks());

describe("useMainPageContext", () => {
  it("gives the provider's statuses, as a new record only when one of them changes", () => {
    const seen: MainPageContextValue[] = [];
    function Reader() {
      seen.push(useMainPageContext());
      return null;
    }
    const root = createRoot(document.createElement("div"));
    const render = (value: MainPageContextValue, key: number) =>
      act(() =>
        root.render(
          <MainPageContextProvider {...value}>
            <Reader key={key} />
          </MainPageContextProvider>,
        ),
      );
    render({ dockerStatus: "loading", cloudComputingStatus: "disconnected" }, 1);
    render({ dockerStatus: "loading", cloudComputingStatus: "disconnected" }, 2);
    render({ dockerStatus: "ready", cloudComputingStatus: "connected" }, 3);
    act(() => root.unmount());
    expect(seen).toEqual([
      { dockerStatus: "loading", cloudComputingStatus: "disconnected" },
      { dockerStatus: "loading", cloudComputingStatus: "disconnected" },
      { dockerStatus: "ready", cloudComputingStatus: "connected" },
    ]);
    expect(seen[1]).toBe(seen[0]);
    expect(seen[2]).not.toBe(seen[1]);
  });

  it("throws outside a provider", () => {
    vi.spyOn(console, "error").mockImplementation(() => {});
    function Reader() {
      useMainPageContext();
      return null;
    }
    const root = createRoot(document.createElement("div"), { onUncaughtError: () => {} });
    expect(() => act(() => root.render(<Reader />))).toThrow(
      "useMainPageContext must be used within a MainPageContextProvider",
    );
  });
});
