// The question dialog. One question is pending at a time: a new question, a dismissal (backdrop,
// or Escape while the dialog is the topmost layer) or the dialog going away settles the pending
// one without an answer.
import { useCallback, useEffect, useRef, useState } from "react";
import {
  askPopupRef,
  type AskAnswer,
  type AskPopupHandle,
  type AskPopupOptions,
} from "../../core/popups/app-popups.ts";
import { classNames } from "../shared/class-names.ts";
import { DialogFrame } from "../shared/DialogFrame.tsx";
import "./popups.css";

/** The options before the first question. */
export const defaultOptions: AskPopupOptions = {
  title: "Are you sure?",
  message: "This action cannot be undone.",
  buttons: [
    { id: "cancel", label: "Cancel" },
    { id: "confirm", label: "Confirm" },
  ],
};

export function AskPopup() {
  const [options, setOptions] = useState<AskPopupOptions>(defaultOptions);
  const [isOpen, setIsOpen] = useState(false);
  const pending = useRef<((answer: AskAnswer) => void) | null>(null);

  const settle = useCallback((answer: AskAnswer) => {
    const resolve = pending.current;
    pending.current = null;
    resolve?.(answer);
  }, []);

  const close = useCallback(
    (answer: AskAnswer) => {
      setIsOpen(false);
      settle(answer);
    },
    [settle],
  );

  useEffect(() => {
    const handle: AskPopupHandle = {
      ask: (next) =>
        new Promise<AskAnswer>((resolve) => {
          settle(undefined);
          pending.current = resolve;
          setOptions(next);
          setIsOpen(true);
        }),
    };
    askPopupRef.current = handle;
    return () => {
      if (askPopupRef.current === handle) askPopupRef.current = null;
      settle(undefined);
    };
  }, [settle]);

  if (!isOpen) return null;
  const messageClass = classNames("ask-popup__message", options.contentClassName);
  const buttonsClass = options.buttonsInColumn ? "ask-popup__buttons ask-popup__buttons--column" : "ask-popup__buttons";
  return (
    <DialogFrame
      className={classNames("popup-panel", "ask-popup", options.containerClassName)}
      backdropClassName="ask-popup__backdrop"
      label={options.title || undefined}
      onClose={() => close(undefined)}
    >
      {options.largeIcon ? <img className="ask-popup__icon" src={options.largeIcon} alt="" /> : null}
      {options.title ? <h2 className="ask-popup__title">{options.title}</h2> : null}
      <p className={messageClass}>{options.message}</p>
      <div className={buttonsClass}>
        {options.buttons.map((button) => (
          <button
            key={button.id}
            type="button"
            className={classNames("popup-button", button.className)}
            onClick={() => close(button.id)}
          >
            {button.label}
          </button>
        ))}
      </div>
    </DialogFrame>
  );
}
