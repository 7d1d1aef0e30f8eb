// Owns the tray icon while mounted. The icon is made anew when the language changes; a change
// waits until the previous icon is closed, so one icon "main" exists at a time.
import { useEffect } from "react";
import { useTranslation } from "react-i18next";
import { listen, type Unlisten } from "../../core/bridge/ipc.ts";
import {
  closeResource,
  MENU_EVENT,
  TRAY_EVENT,
  type MenuEventPayload,
  type TrayEventPayload,
} from "../../core/bridge/tray.ts";
import { createTrayIcon, onMenuItem, onTrayPointer } from "./tray-icon.ts";

/** The tray's set-ups and closings, one after another. */
let trayWork: Promise<unknown> = Promise.resolve();

function queueTrayWork(step: () => Promise<unknown>): Promise<unknown> {
  trayWork = trayWork.then(step).catch((error: unknown) => console.error("Error with the tray icon", error));
  return trayWork;
}

export function SystemTray() {
  const { t, i18n } = useTranslation();
  const language = i18n.language;

  useEffect(() => {
    let tray: number | null = null;
    void queueTrayWork(async () => {
      tray = await createTrayIcon(t);
    });
    return () => {
      void queueTrayWork(async () => {
        if (tray !== null) await closeResource(tray);
      });
    };
  }, [t, language]);

  useEffect(() => {
    const stops = [
      listen<MenuEventPayload>(MENU_EVENT, ({ payload }) => onMenuItem(payload.id)),
      listen<TrayEventPayload>(TRAY_EVENT, ({ payload }) => onTrayPointer(payload.button)),
    ].map((listening) =>
      listening.catch((error: unknown): Unlisten => {
        console.error("Error listening to the tray", error);
        return () => {};
      }),
    );
    return () => {
      for (const stop of stops) void stop.then((unlisten) => unlisten());
    };
  }, []);

  return null;
}
