// The shell's plug-in services that the page uses.
import { invoke } from "./ipc.ts";

/** The page's one window. */
const MAIN_WINDOW = { label: "main" };

export const shellWindow = {
  show: () => invoke<null>("plugin:window|show", MAIN_WINDOW),
  setFocus: () => invoke<null>("plugin:window|set_focus", MAIN_WINDOW),
  hide: () => invoke<null>("plugin:window|hide", MAIN_WINDOW),
};

/** An RGBA picture, its pixels in base64. */
export interface WindowIcon {
  width: number;
  height: number;
  rgba: string;
}

export const shellApp = {
  /** The application's version text. */
  version: () => invoke<string>("plugin:app|version"),
  /** The application's window icon, or null when it has none. */
  defaultWindowIcon: () => invoke<WindowIcon | null>("plugin:app|default_window_icon"),
};

export const shellProcess = {
  /** Starts the application anew; the current process ends. */
  relaunch: () => invoke<null>("plugin:process|restart"),
  /** Ends the process at once with `code`. */
  exit: (code: number) => invoke<null>("plugin:process|exit", { code }),
};

export const shellOpener = {
  /** Opens `url` with the system's handler (the default browser for web addresses). */
  openUrl: (url: string) => invoke<null>("plugin:opener|open_url", { url }),
};

/** Facts of the operating system. */
export const shellOs = {
  platform: () => invoke<string>("plugin:os|platform"),
  arch: () => invoke<string>("plugin:os|arch"),
  exeExtension: () => invoke<string>("plugin:os|exe_extension"),
  family: () => invoke<string>("plugin:os|family"),
  hostname: () => invoke<string>("plugin:os|hostname"),
  locale: () => invoke<string | null>("plugin:os|locale"),
  type: () => invoke<string>("plugin:os|os_type"),
  version: () => invoke<string>("plugin:os|version"),
};

/** The line ending of an operating-system family. */
export function lineEndingOf(family: string): string {
  return family === "windows" ? "\r\n" : "\n";
}
