// Keeps the page's answer to the close button registered while the caller is mounted, registered
// anew when the language changes so that the question follows it.
import { useEffect } from "react";
import { useTranslation } from "react-i18next";
import { listen } from "../../core/bridge/ipc.ts";
import { shellProcess, shellWindow } from "../../core/bridge/shell-services.ts";
import { appPopups } from "../../core/popups/app-popups.ts";
import { answerCloseRequest, CLOSE_REQUESTED_EVENT, type CloseRequestServices } from "./close-request.ts";
import "./close-request.css";

const shellServices: CloseRequestServices = {
  focusWindow: () => shellWindow.setFocus(),
  ask: (options) => appPopups.openAskPopup(options),
  hideWindow: () => shellWindow.hide(),
  exitProcess: () => shellProcess.exit(0),
};

export function useCloseRequest(services: CloseRequestServices = shellServices): void {
  const { t, i18n } = useTranslation();
  const language = i18n.language;
  useEffect(() => {
    let stopped = false;
    let unlisten: (() => void) | undefined;
    listen(CLOSE_REQUESTED_EVENT, () => void answerCloseRequest(services, t)).then(
      (stop) => {
        if (stopped) stop();
        else unlisten = stop;
      },
      (error: unknown) => console.error("error", error),
    );
    return () => {
      stopped = true;
      unlisten?.();
    };
  }, [services, t, language]);
}
