// The question dialog. One question is pending at a time: a new question, a dismissal (backdrop,
// or Escape while the dialog is the topmost layer) or the dialog going away settles the pending
// one without an answer.
import { useCallback, useEffect, useRef, useState } from "react";
import { useEscapeLayer } from "../shared/escape-layers.ts";
import { askPopupRef, type AskAnswer, type AskPopupHandle, type AskPopupOptions } from "../../core/popups/app-popups.ts";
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

  useEscapeLayer(isOpen, () => close(undefined));

  if (!isOpen) return null;
  const panelClass = ["popup-panel", "ask-popup", options.containerClassName].filter(Boolean).join(" ");
  const messageClass = ["ask-popup__message", options.contentClassName].filter(Boolean).join(" ");
  const buttonsClass = options.buttonsInColumn ? "ask-popup__buttons ask-popup__buttons--column" : "ask-popup__buttons";
  return (
    <div className="popup-backdrop" role="presentation" onClick={() => close(undefined)}>
      <div
        className={panelClass}
        role="dialog"
        aria-modal="true"
        aria-label={options.title || undefined}
        onClick={(event) => event.stopPropagation()}
      >
        {options.largeIcon ? <img className="ask-popup__icon" src={options.largeIcon} alt="" /> : null}
        {options.title ? <h2 className="ask-popup__title">{options.title}</h2> : null}
        <p className={messageClass}>{options.message}</p>
        <div className={buttonsClass}>
          {options.buttons.map((button) => (
            <button
              key={button.id}
              type="button"
              className={["popup-button", button.className].filter(Boolean).join(" ")}
              onClick={() => close(button.id)}
            >
              {button.label}
            </button>
          ))}
        </div>
      </div>
    </div>
  );
}
