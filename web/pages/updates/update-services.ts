// The updater's services in the running page: the shell's self-update and process services, the
// question dialog, the translation instance, the console and the crash reports.
import * as Sentry from "@sentry/react";
import { selfUpdate } from "../../core/bridge/self-update.ts";
import { shellProcess } from "../../core/bridge/shell-services.ts";
import { getErrorMessage } from "../../core/http/error-message.ts";
import { i18n } from "../../core/i18n/i18n.ts";
import { appPopups } from "../../core/popups/app-popups.ts";
import type { UpdaterServices } from "./updater.ts";

export const pageUpdaterServices: UpdaterServices = {
  check: () => selfUpdate.check(),
  download: (offer, onEvent) => selfUpdate.download(offer, onEvent),
  install: (offer) => selfUpdate.install(offer),
  close: (offer) => selfUpdate.close(offer),
  relaunch: () => shellProcess.relaunch(),
  ask: (options) => appPopups.openAskPopup(options),
  wait: (ms) => new Promise((resolve) => setTimeout(resolve, ms)),
  translate: (key, values) => i18n.t(key, values),
  log: (message, error) => console.error(message, getErrorMessage(error)),
  report: (message, error) => {
    const text = getErrorMessage(error);
    console.error(message, text);
    Sentry.captureMessage(`${message}: ${text}`, "error");
  },
};
