import "../support/act-environment.ts";
import { act } from "react";
import { createRoot, type Root } from "react-dom/client";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { DialogFrame } from "../../pages/shared/DialogFrame.tsx";

let root: Root;

beforeEach(() => {
  const host = document.createElement("div");
  document.body.replaceChildren(host);
  root = createRoot(host);
});
afterEach(async () => {
  await act(async () => root.unmount());
});

const pressEscape = () => document.dispatchEvent(new KeyboardEvent("keydown", { key: "Escape" }));
const closeButton = () => document.querySelector<HTMLButtonElement>('button[aria-label="close"]');
const panels = () => [...document.querySelectorAll<HTMLElement>('[role="dialog"]')];

describe("the dialog frame", () => {
  it("names the panel by its title and shows the title row with a close button", async () => {
    await act(async () =>
      root.render(
        <DialogFrame className="panel" title="Settings" closeClassName="panel__close" onClose={() => {}}>
          <p>content</p>
        </DialogFrame>,
      ),
    );
    const [panel] = panels();
    expect(panel!.getAttribute("aria-modal")).toBe("true");
    expect(panel!.getAttribute("aria-label")).toBe("Settings");
    expect(panel!.querySelector("header h2")!.textContent).toBe("Settings");
    expect(closeButton()!.className).toBe("dialog-frame__close panel__close");
    expect(panel!.querySelector("p")!.textContent).toBe("content");
  });

  it.each<[string, () => void]>([
    ["a click on the backdrop", () => document.querySelector<HTMLElement>(".dialog-frame")!.click()],
    ["Escape", pressEscape],
    ["the close button", () => closeButton()!.click()],
  ])("%s closes it; a click inside the panel does not", async (_name, dismiss) => {
    const onClose = vi.fn();
    await act(async () =>
      root.render(
        <DialogFrame className="panel" title="Settings" onClose={onClose}>
          <p>content</p>
        </DialogFrame>,
      ),
    );
    await act(async () => panels()[0]!.querySelector("p")!.click());
    expect(onClose).not.toHaveBeenCalled();
    await act(async () => dismiss());
    expect(onClose).toHaveBeenCalledOnce();
  });

  it("without onClose cannot be dismissed, and Escape over it closes nothing beneath it", async () => {
    const closeBeneath = vi.fn();
    await act(async () =>
      root.render(
        <DialogFrame className="beneath" title="Beneath" onClose={closeBeneath}>
          <p>beneath</p>
        </DialogFrame>,
      ),
    );
    await act(async () =>
      root.render(
        <>
          <DialogFrame className="beneath" title="Beneath" onClose={closeBeneath}>
            <p>beneath</p>
          </DialogFrame>
          <DialogFrame className="intro" label="Welcome">
            <p>intro</p>
          </DialogFrame>
        </>,
      ),
    );
    const intro = panels()[1]!;
    expect(intro.getAttribute("aria-label")).toBe("Welcome");
    expect(intro.querySelector("header")).toBeNull();
    await act(async () => pressEscape());
    await act(async () => (intro.parentElement as HTMLElement).click());
    expect(closeBeneath).not.toHaveBeenCalled();
    expect(panels()).toHaveLength(2);
  });
});
