import "../support/act-environment.ts";
import { act } from "react";
import { createRoot, type Root } from "react-dom/client";
import { I18nextProvider } from "react-i18next";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { changeLanguage, i18n } from "../../core/i18n/i18n.ts";
import { LANGUAGE_STORAGE_KEY } from "../../core/i18n/language-detector.ts";
import { AskPopup } from "../../pages/popups/AskPopup.tsx";
import { LanguagePopup } from "../../pages/popups/LanguagePopup.tsx";
import { appPopups, type AskAnswer, type AskPopupOptions } from "../../core/popups/app-popups.ts";
import { confirmLogout } from "../../core/session/logout.ts";

let root: Root | undefined;
let host: HTMLElement;

beforeEach(() => {
  host = document.createElement("div");
  document.body.replaceChildren(host);
});
afterEach(async () => {
  await act(async () => root?.unmount());
  root = undefined;
  await changeLanguage("en-US");
});

async function mount(element: React.ReactNode): Promise<void> {
  root = createRoot(host);
  await act(async () => root!.render(<I18nextProvider i18n={i18n}>{element}</I18nextProvider>));
}

const dialog = () => document.querySelector<HTMLElement>('[role="dialog"]');
const button = (label: string) =>
  [...document.querySelectorAll<HTMLButtonElement>("button")].find((element) => element.textContent === label)!;

async function click(element: Element): Promise<void> {
  await act(async () => (element as HTMLElement).click());
}

const QUESTION: AskPopupOptions = {
  title: "Exit application",
  message: "first line\nsecond line",
  buttons: [
    { id: "close", label: "Exit completely" },
    { id: "hide", label: "Hide to tray" },
    { id: "cancel", label: "Cancel" },
  ],
};

describe("the question dialog", () => {
  it("asks nothing while it is not mounted", () => {
    expect(appPopups.openAskPopup(QUESTION)).toBeUndefined();
  });

  it("shows the question with its buttons in order and answers the pressed button's id", async () => {
    await mount(<AskPopup />);
    let answer: Promise<AskAnswer> | undefined;
    await act(async () => {
      answer = appPopups.openAskPopup(QUESTION);
    });
    expect(dialog()!.querySelector("h2")!.textContent).toBe("Exit application");
    expect(dialog()!.querySelector("p")!.textContent).toBe("first line\nsecond line");
    expect([...dialog()!.querySelectorAll("button")].map((element) => element.textContent)).toEqual([
      "Exit completely",
      "Hide to tray",
      "Cancel",
    ]);
    await click(button("Hide to tray"));
    await expect(answer).resolves.toBe("hide");
    expect(dialog()).toBeNull();
  });

  it.each([
    ["Escape", () => document.dispatchEvent(new KeyboardEvent("keydown", { key: "Escape" }))],
    ["a click on the backdrop", () => document.querySelector<HTMLElement>(".dialog-frame")!.click()],
  ])("%s closes it without an answer", async (_name, dismiss) => {
    await mount(<AskPopup />);
    let answer: Promise<AskAnswer> | undefined;
    await act(async () => {
      answer = appPopups.openAskPopup(QUESTION);
    });
    await act(async () => dismiss());
    await expect(answer).resolves.toBeUndefined();
    expect(dialog()).toBeNull();
  });

  it("a click inside the panel does not dismiss it", async () => {
    await mount(<AskPopup />);
    await act(async () => void appPopups.openAskPopup(QUESTION));
    await click(dialog()!.querySelector("p")!);
    expect(dialog()).not.toBeNull();
  });

  it("a second question settles the first without an answer; only the second can be answered", async () => {
    await mount(<AskPopup />);
    let first: Promise<AskAnswer> | undefined;
    let second: Promise<AskAnswer> | undefined;
    await act(async () => {
      first = appPopups.openAskPopup(QUESTION);
    });
    await act(async () => {
      second = appPopups.openAskPopup({ title: "", message: "Sure?", buttons: [{ id: "ok", label: "OK" }] });
    });
    await expect(first).resolves.toBeUndefined();
    expect(dialog()!.querySelector("h2")).toBeNull();
    await click(button("OK"));
    await expect(second).resolves.toBe("ok");
  });

  it("a question without buttons can only be dismissed, and one left open is settled when the dialog goes", async () => {
    await mount(<AskPopup />);
    let answer: Promise<AskAnswer> | undefined;
    await act(async () => {
      answer = appPopups.openAskPopup({ title: "t", message: "m", buttons: [] });
    });
    expect(dialog()!.querySelectorAll("button")).toHaveLength(0);
    await act(async () => root!.unmount());
    root = undefined;
    await expect(answer).resolves.toBeUndefined();
    expect(appPopups.openAskPopup(QUESTION)).toBeUndefined();
  });

  it.each([
    ["Logout", true],
    ["Cancel", false],
  ])("the logout question is true only for Logout (pressed: %s)", async (label, confirmed) => {
    await mount(<AskPopup />);
    let answer: Promise<boolean> | undefined;
    await act(async () => {
      answer = confirmLogout();
    });
    expect(dialog()!.textContent).toContain("Are you sure you want to logout?");
    await click(button(label));
    await expect(answer).resolves.toBe(confirmed);
  });
});

describe("the language chooser", () => {
  const marks = () => [...document.querySelectorAll<HTMLButtonElement>('[role="radio"]')];
  const checked = () =>
    marks()
      .find((mark) => mark.getAttribute("aria-checked") === "true")
      ?.getAttribute("aria-label");
  const mark = (name: string) => marks().find((element) => element.getAttribute("aria-label") === name)!;

  it("opens through the registry with the 21 languages and their flags, the current one marked", async () => {
    appPopups.openLanguagePopup();
    await mount(<LanguagePopup />);
    expect(dialog()).toBeNull();
    await act(async () => appPopups.openLanguagePopup());
    expect(marks()).toHaveLength(21);
    expect(marks()[0]!.getAttribute("aria-label")).toBe("Bahasa Indonesia");
    expect(dialog()!.querySelectorAll("img")[1]!.getAttribute("src")).toBe("/assets/images/flags/de-DE.svg");
    expect(checked()).toBe("English");
    await act(async () => appPopups.closeLanguagePopup());
    expect(dialog()).toBeNull();
  });

  it("closing without OK keeps the language and the entry clicked last; OK changes and stores it", async () => {
    await mount(<LanguagePopup />);
    await act(async () => appPopups.openLanguagePopup());
    await click(mark("日本語 (Japanese)"));
    await click(dialog()!.querySelector('[aria-label="close"]')!);
    expect(i18n.language).toBe("en-US");

    await act(async () => appPopups.openLanguagePopup());
    expect(checked()).toBe("日本語 (Japanese)");
    await click(document.querySelector(".dialog-frame")!);
    expect(i18n.language).toBe("en-US");

    await act(async () => appPopups.openLanguagePopup());
    await click(button("OK"));
    expect(dialog()).toBeNull();
    // The language changes once its table is in.
    await act(() => vi.waitFor(() => expect(i18n.language).toBe("ja-JP")));
    expect(localStorage.getItem(LANGUAGE_STORAGE_KEY)).toBe("ja-JP");

    await act(async () => appPopups.openLanguagePopup());
    expect(dialog()!.querySelector("h2")!.textContent).toBe("言語");
    expect(checked()).toBe("日本語 (Japanese)");
  });

  it("follows a language change made elsewhere", async () => {
    await mount(<LanguagePopup />);
    await act(async () => appPopups.openLanguagePopup());
    await click(mark("Svenska (Swedish)"));
    await act(async () => changeLanguage("ko-KR"));
    expect(checked()).toBe("한국어 (Korean)");
  });
});
