// The shell's tray icon and menu services. Both hand out resource ids; `closeResource` releases
// one (closing a tray icon removes it).
import { invoke } from "./ipc.ts";
import type { WindowIcon } from "./shell-services.ts";

/** A menu entry: a plain item (its activation raises `MENU_EVENT` with its id) or a predefined one. */
export type MenuItemSpec = { id: string; text: string } | { item: "Separator" } | { item: "Quit"; text: string };

export interface TrayIconOptions {
  id: string;
  icon: WindowIcon;
  title: string;
  tooltip: string;
  /** The resource id of the tray's menu. */
  menu: number;
  showMenuOnLeftClick: boolean;
}

/** Raised when a plain menu item is activated; the payload is `MenuEventPayload`. */
export const MENU_EVENT = "menu://event";
export interface MenuEventPayload {
  id: string;
}

/** Raised for the pointer on a tray icon; the payload is `TrayEventPayload`. */
export const TRAY_EVENT = "tray://event";
export interface TrayEventPayload {
  id?: string;
  /** "Left", "Right" or "Middle"; absent for events of no button. */
  button?: string;
}

export const shellMenu = {
  /** A new menu holding `items`; answers its resource id. */
  create: (items: MenuItemSpec[]) => invoke<number>("plugin:menu|new", { kind: "Menu", options: { items } }),
};

export const shellTray = {
  /** The resource id of the tray icon `id`, or null when there is none. */
  getById: (id: string) => invoke<number | null>("plugin:tray|get_by_id", { id }),
  /** A new tray icon; answers its resource id. */
  create: (options: TrayIconOptions) => invoke<number>("plugin:tray|new", { options }),
  setMenu: (rid: number, menu: number) => invoke<null>("plugin:tray|set_menu", { rid, menu }),
};

export const closeResource = (rid: number) => invoke<null>("plugin:resources|close", { rid });
