// The shell's tray, menu and resource services as the page sees them: menus and tray icons held
// under resource ids, closed by `plugin:resources|close`; a tray icon keeps the menu it was given
// after the menu's id is closed, as the shell's does.
import type { MenuItemSpec, TrayIconOptions } from "../../core/bridge/tray.ts";
import type { CommandHandler } from "./bridge-shim.ts";

export const WINDOW_ICON = { width: 32, height: 32, rgba: "AAAA" };

export class TrayFake {
  readonly menus = new Map<number, MenuItemSpec[]>();
  readonly trays = new Map<number, TrayIconOptions & { menuSet?: number; menuItems?: MenuItemSpec[] }>();
  private nextRid = 1;

  /** The open tray icons with the texts of their menus. */
  openTrays(): { id: string; texts: string[] }[] {
    return [...this.trays.values()].map((tray) => ({
      id: tray.id,
      texts: (tray.menuItems ?? []).map((item) => ("text" in item ? item.text : "—")),
    }));
  }

  commands(): Record<string, CommandHandler> {
    return {
      "plugin:app|default_window_icon": () => WINDOW_ICON,
      "plugin:menu|new": (args) => {
        const rid = this.nextRid++;
        this.menus.set(rid, (args.options as { items: MenuItemSpec[] }).items);
        return rid;
      },
      "plugin:tray|get_by_id": (args) => [...this.trays.entries()].find(([, tray]) => tray.id === args.id)?.[0] ?? null,
      "plugin:tray|new": (args) => {
        const rid = this.nextRid++;
        this.trays.set(rid, { ...(args.options as TrayIconOptions) });
        return rid;
      },
      "plugin:tray|set_menu": (args) => {
        const tray = this.trays.get(args.rid as number);
        if (tray === undefined) throw "tray icon not found";
        tray.menuSet = args.menu as number;
        tray.menuItems = this.menus.get(tray.menuSet);
        return null;
      },
      "plugin:resources|close": (args) => {
        const rid = args.rid as number;
        if (!this.trays.delete(rid) && !this.menus.delete(rid)) throw "resource not found";
        return null;
      },
    };
  }
}
