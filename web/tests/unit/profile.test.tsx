import { act } from "react";
import { Route, Routes } from "react-router-dom";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { i18n } from "../../core/i18n/i18n.ts";
import { AskPopup } from "../../pages/popups/AskPopup.tsx";
import { appPopups, askPopupRef, languagePopupRef, profilePopupRef } from "../../core/popups/app-popups.ts";
import { initialAppState, useAppStore } from "../../core/store/app-store.ts";
import { ProfilePopup } from "../../pages/profile/ProfilePopup.tsx";
import { shownLanguageName } from "../../pages/profile/language-name.ts";
import { SettingsPage } from "../../pages/settings/SettingsPage.tsx";
import { checkUpdateRef } from "../../pages/updates/check-update-ref.ts";
import type { BridgeShim } from "../support/bridge-shim.ts";
import { deferred } from "../support/deferred.ts";
import { preparePage } from "../support/page-fixture.ts";
import { click, renderView, unmountViews, type RenderedView } from "../support/render-view.tsx";

const SOCIAL = {
  facebook: "https://facebook.test/kelu",
  x: "",
  youtube: "https://youtube.test/kelu",
  telegramGlobalChannel: "https://t.test/kelu",
};

function signIn(details: Partial<{ fullName: string; email: string; phone: string; avatar: string }> = {}) {
  useAppStore.setState({
    memberInfo: {
      accountId: 7,
      memberInfo: {
        fullName: "Ada Node",
        email: "ada@localnet.test",
        phone: "+84 900 000 000",
        avatar: "",
        ...details,
      },
    },
    memberBalance: 1234.5678,
    appConfig: { information: SOCIAL, aboutUsWebviewUrl: { tabAboutUs: "" } },
    deviceInfo: { ...({} as NonNullable<(typeof initialAppState)["deviceInfo"]>), identifierForVendor: "device-42" },
  });
}

let shim: BridgeShim;
beforeEach(async () => {
  shim = await preparePage({ commands: { "plugin:opener|open_url": () => null } });
});
afterEach(async () => {
  unmountViews();
  profilePopupRef.current = null;
  askPopupRef.current = null;
  languagePopupRef.current = null;
  checkUpdateRef.current = null;
  await i18n.changeLanguage("en-US");
  vi.restoreAllMocks();
});

async function openPopup(): Promise<RenderedView> {
  const view = await renderView(
    <>
      <ProfilePopup />
      <AskPopup />
    </>,
  );
  await act(async () => appPopups.openProfilePopup());
  await vi.waitFor(() => expect(view.text()).toContain("Version 0.2.1"));
  return view;
}

const row = (view: RenderedView, label: string) =>
  [...view.container.querySelectorAll(".profile-item")].find((element) => element.textContent?.startsWith(label));
const panel = (view: RenderedView) => view.container.querySelector(".profile-popup");
const switchOf = (view: RenderedView) => view.container.querySelector('[role="switch"]');

describe("the profile popup", () => {
  it("shows the member, the balance, the entries in order, the social links and the device", async () => {
    signIn();
    const view = await openPopup();
    const text = panel(view)!.textContent!;
    expect(text).toContain("Ada Node");
    expect(text).toContain("ada@localnet.test");
    expect(view.container.querySelector('[data-testid="profile-balance"]')?.textContent).toBe("1,234.57");
    expect([...view.container.querySelectorAll(".profile-item__label")].map((label) => label.textContent)).toEqual([
      "My Account",
      "Language",
      "Version 0.2.1",
      "Check for update",
      "Automatic start on system startup",
      "Logout",
    ]);
    expect(row(view, "Language")?.textContent).toBe("LanguageEnglish");
    expect(row(view, "My Account")?.getAttribute("role")).toBeNull();
    expect(row(view, "Version")?.getAttribute("role")).toBeNull();
    expect([...view.container.querySelectorAll(".profile-popup__social-button")].map((b) => b.ariaLabel)).toEqual([
      "Facebook",
      "X",
      "YouTube",
      "Telegram",
    ]);
    expect(view.container.querySelector(".profile-popup__device")?.textContent).toBe("device-42");
  });

  it("shows the phone without an e-mail, and the default avatar when the picture fails", async () => {
    signIn({ email: "", avatar: "https://cdn.test/broken.png" });
    const view = await openPopup();
    expect(panel(view)!.textContent).toContain("+84 900 000 000");
    const avatar = view.container.querySelector<HTMLImageElement>(".profile-popup__avatar")!;
    expect(avatar.getAttribute("src")).toBe("https://cdn.test/broken.png");
    await act(async () => avatar.dispatchEvent(new Event("error")));
    expect(avatar.getAttribute("src")).toBe("/assets/default-avatar-CcgEy0_5.png");
  });

  it.each<[string, string]>([
    ["en-US", "English"],
    ["vi-VN", "Tiếng Việt"],
    ["de-DE", "Deutsch"],
    ["id-ID", "Bahasa Indonesia"],
    ["xx-XX", "English"],
  ])("names the language %s as %s", (code, name) => {
    expect(shownLanguageName(code)).toBe(name);
  });

  it("opens a social link that is set, and does nothing for one that is missing", async () => {
    signIn();
    const view = await openPopup();
    await click(view.container.querySelector('[aria-label="YouTube"]'));
    await click(view.container.querySelector('[aria-label="X"]'));
    expect(shim.callsOf("plugin:opener|open_url").map((call) => call.args)).toEqual([{ url: SOCIAL.youtube }]);
  });

  it("'Check for update' closes the popup and runs a manual check; 'Language' opens the chooser", async () => {
    signIn();
    const checks: (boolean | undefined)[] = [];
    checkUpdateRef.current = { checkForAppUpdates: async (manual) => void checks.push(manual) };
    const languages = { open: vi.fn(), close: vi.fn() };
    languagePopupRef.current = languages;
    const view = await openPopup();
    await click(row(view, "Check for update"));
    expect(checks).toEqual([true]);
    expect(panel(view)).toBeNull();
    await act(async () => appPopups.openProfilePopup());
    await click(row(view, "Language"));
    expect(languages.open).toHaveBeenCalledTimes(1);
    expect(panel(view)).toBeNull();
  });

  it("'Logout' asks first; only 'Logout' ends the session", async () => {
    shim = await preparePage({ commands: { logout_account: () => null }, secureRecords: { accessToken: "t-1" } });
    signIn();
    const view = await openPopup();
    const answer = (label: string) =>
      click([...view.container.querySelectorAll(".ask-popup button")].find((b) => b.textContent === label));

    await click(row(view, "Logout"));
    expect(view.container.querySelector(".ask-popup")?.textContent).toContain("Are you sure you want to logout?");
    await answer("Cancel");
    expect(useAppStore.getState().memberInfo).not.toBeNull();

    await click(row(view, "Logout"));
    await answer("Logout");
    await vi.waitFor(() => expect(useAppStore.getState().memberInfo).toBeNull());
    expect(shim.callsOf("logout_account")).toHaveLength(1);
    expect(shim.secureRecords.has("accessToken")).toBe(false);
  });
});

describe("the autostart switch", () => {
  it("shows the registration read on mount and changes it only after the shell did", async () => {
    const disabled = deferred<null>();
    shim = await preparePage({ commands: { "plugin:autostart|disable": () => disabled.promise } });
    shim.autostartEnabled = true;
    signIn();
    const view = await openPopup();
    await vi.waitFor(() => expect(switchOf(view)?.getAttribute("aria-checked")).toBe("true"));
    await click(switchOf(view));
    expect(shim.callsOf("plugin:autostart|disable")).toHaveLength(1);
    expect(switchOf(view)?.getAttribute("aria-checked")).toBe("true");
    await act(async () => disabled.resolve(null));
    expect(switchOf(view)?.getAttribute("aria-checked")).toBe("false");
  });

  it("stays as it was when the shell refuses the change", async () => {
    vi.spyOn(console, "error").mockImplementation(() => {});
    shim = await preparePage({
      commands: {
        "plugin:autostart|enable": () => {
          throw "could not write the autostart entry";
        },
      },
    });
    const view = await renderView(<SettingsPage />);
    await vi.waitFor(() => expect(shim.callsOf("plugin:autostart|is_enabled")).toHaveLength(1));
    await click(switchOf(view));
    await vi.waitFor(() => expect(shim.callsOf("plugin:autostart|enable")).toHaveLength(1));
    expect(switchOf(view)?.getAttribute("aria-checked")).toBe("false");
    expect(shim.autostartEnabled).toBe(false);
  });

  it("switched on in the popup shows as on when the settings page opens next", async () => {
    signIn();
    const shell = (
      <>
        <Routes>
          <Route path="/main/train-ai" element={<p>dashboard</p>} />
          <Route path="/main/settings" element={<SettingsPage />} />
        </Routes>
        <ProfilePopup />
      </>
    );
    const popup = await renderView(shell, { path: "/main/train-ai" });
    await act(async () => appPopups.openProfilePopup());
    await vi.waitFor(() => expect(switchOf(popup)?.getAttribute("aria-checked")).toBe("false"));
    await click(switchOf(popup));
    await vi.waitFor(() => expect(switchOf(popup)?.getAttribute("aria-checked")).toBe("true"));
    popup.unmount();

    const settings = await renderView(<SettingsPage />, { path: "/main/settings" });
    await vi.waitFor(() => expect(switchOf(settings)?.getAttribute("aria-checked")).toBe("true"));
  });
});

describe("the settings page", () => {
  it.each<[string, string | undefined, string]>([
    ["with a device identifier", "device-42", "device-42"],
    ["without one", undefined, "Unknown"],
  ])("%s", async (_, identifier, shown) => {
    useAppStore.setState(initialAppState);
    if (identifier !== undefined) signIn();
    const view = await renderView(<SettingsPage />);
    expect(view.container.querySelector("h1")?.textContent).toBe("Settings");
    expect(view.text()).toContain("Automatic start on system startup");
    expect(view.text()).toContain("Device ID");
    expect(view.container.querySelector('[data-testid="device-id"]')?.textContent).toBe(shown);
  });
});
