// The page-wide popup registry. Each popup registers its handle while it is mounted; an operation
// whose popup is not mounted does nothing.

/** The panel class that narrows the question dialog to 327 px. */
export const ASK_POPUP_NARROW = "ask-popup--narrow";

/** The class of a confirming button. */
export const ASK_BUTTON_PRIMARY = "popup-button--primary";

export interface AskPopupButton {
  /** What the question answers when this button is pressed. */
  id: string;
  label: string;
  className?: string;
}

export interface AskPopupOptions {
  title: string;
  /** Line breaks are shown. */
  message: string;
  buttons: AskPopupButton[];
  /** Extra class of the dialog panel (`ASK_POPUP_NARROW` narrows it). */
  containerClassName?: string;
  contentClassName?: string;
  /** A picture shown centred above the title. */
  largeIcon?: string;
  buttonsInColumn?: boolean;
}

/**
 * The `id` of the pressed button, or undefined when the question ended without one (dismissed,
 * replaced by a later question, or the dialog went away).
 */
export type AskAnswer = string | undefined;

export interface OpenClosePopup {
  open(): void;
  close(): void;
}

export interface AskPopupHandle {
  ask(options: AskPopupOptions): Promise<AskAnswer>;
}

export interface PopupRef<T> {
  current: T | null;
}

export const profilePopupRef: PopupRef<OpenClosePopup> = { current: null };
export const languagePopupRef: PopupRef<OpenClosePopup> = { current: null };
export const askPopupRef: PopupRef<AskPopupHandle> = { current: null };

export const appPopups = {
  openProfilePopup: (): void => profilePopupRef.current?.open(),
  closeProfilePopup: (): void => profilePopupRef.current?.close(),
  openLanguagePopup: (): void => languagePopupRef.current?.open(),
  closeLanguagePopup: (): void => languagePopupRef.current?.close(),
  /** Asks a question; nothing (no promise) while the dialog is not mounted. */
  openAskPopup: (options: AskPopupOptions): Promise<AskAnswer> | undefined => askPopupRef.current?.ask(options),
};
