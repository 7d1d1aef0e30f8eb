// What the window's close button does: the page brings the window to the front and asks whether
// to exit, hide to the tray or cancel.
import type { TFunction } from "i18next";
import type { AskAnswer, AskPopupOptions } from "../../core/popups/app-popups.ts";

/** The shell's event raised by the close button while the page listens for it. */
export const CLOSE_REQUESTED_EVENT = "window://close-requested";

export const EXIT_BUTTON_CLASS = "close-request__exit";
export const HIDE_BUTTON_CLASS = "close-request__hide";

export interface CloseRequestServices {
  focusWindow(): Promise<unknown>;
  ask(options: AskPopupOptions): Promise<AskAnswer> | undefined;
  hideWindow(): Promise<unknown>;
  exitProcess(): Promise<unknown>;
}

export function closeQuestion(t: TFunction): AskPopupOptions {
  return {
    title: t("window.label.exit_application"),
    message: t("window.label.exit_application_message"),
    buttons: [
      { id: "close", label: t("window.label.exit_completely"), className: EXIT_BUTTON_CLASS },
      { id: "hide", label: t("window.label.hide_to_tray"), className: HIDE_BUTTON_CLASS },
      { id: "cancel", label: t("window.label.cancel") },
    ],
  };
}

/**
 * Answers one close request. A window that cannot be focused drops the request; "close" ends the
 * process at once, "hide" hides the window, anything else leaves it open.
 */
export async function answerCloseRequest(services: CloseRequestServices, t: TFunction): Promise<void> {
  try {
    await services.focusWindow();
  } catch {
    return;
  }
  const answer = await services.ask(closeQuestion(t));
  // Neither failure has anything to show: the window simply stays as it is.
  if (answer === "close") await services.exitProcess().catch(() => undefined);
  else if (answer === "hide") await services.hideWindow().catch(() => undefined);
}
