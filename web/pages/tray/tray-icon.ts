// The tray icon "main" with its menu, and what the tray's pointer events and menu items do.
import type { TFunction } from "i18next";
import { closeResource, shellMenu, shellTray, type MenuItemSpec } from "../../core/bridge/tray.ts";
import { shellApp, shellWindow } from "../../core/bridge/shell-services.ts";
import { checkForUpdatesNow } from "../updates/check-update-ref.ts";

export const TRAY_ID = "main";
export const TRAY_TITLE = "Kelu AI";
export const SHOW_WINDOW_ITEM = "show_window";
export const CHECK_FOR_UPDATES_ITEM = "check_for_updates";

export function trayMenuItems(t: TFunction): MenuItemSpec[] {
  return [
    { id: SHOW_WINDOW_ITEM, text: t("tray.label.show_window") },
    { id: CHECK_FOR_UPDATES_ITEM, text: t("tray.label.check_for_updates") },
    { item: "Separator" },
    { item: "Quit", text: t("tray.label.quit") },
  ];
}

/**
 * Replaces the tray icon "main" by one with a menu in the current language; answers the new icon's
 * resource id, or null when the application has no window icon (then there is no tray icon).
 * The icon holds the menu it shows, so the page closes the menu's own id once it is set.
 */
export async function createTrayIcon(t: TFunction): Promise<number | null> {
  const menu = await shellMenu.create(trayMenuItems(t));
  try {
    const icon = await shellApp.defaultWindowIcon();
    if (icon === null) return null;
    try {
      const existing = await shellTray.getById(TRAY_ID);
      if (existing !== null) await closeResource(existing);
    } catch (error) {
      console.error("Error closing the previous tray icon", error);
    }
    const tray = await shellTray.create({
      id: TRAY_ID,
      icon,
      title: TRAY_TITLE,
      tooltip: TRAY_TITLE,
      menu,
      showMenuOnLeftClick: false,
    });
    await shellTray.setMenu(tray, menu);
    return tray;
  } finally {
    await closeResource(menu).catch((error: unknown) => console.error("Error closing the tray menu", error));
  }
}

/** Shows the main window, then focuses it. */
export async function showAndFocusWindow(): Promise<void> {
  try {
    await shellWindow.show();
    await shellWindow.setFocus();
  } catch (error) {
    console.error("Error showing the window", error);
  }
}

export function onMenuItem(id: string): void {
  if (id === SHOW_WINDOW_ITEM) {
    void showAndFocusWindow();
  } else if (id === CHECK_FOR_UPDATES_ITEM) {
    void showAndFocusWindow();
    checkForUpdatesNow();
  }
}

/** A left click brings the window back; other buttons are only logged; events of no button are ignored. */
export function onTrayPointer(button: string | undefined): void {
  if (button === undefined) return;
  if (button === "Left") void showAndFocusWindow();
  else console.log("Tray event", button);
}
