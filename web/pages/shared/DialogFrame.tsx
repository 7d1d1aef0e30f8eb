// The frame every dialog shares: the dimmed backdrop, the panel that names itself as a modal
// dialog, the title row with its close button, and the dialog's Escape layer. A click on the
// backdrop, Escape while the dialog is the topmost layer and the close button all call `onClose`.
// A dialog without `onClose` cannot be dismissed; Escape over it closes nothing beneath it.
import type { CSSProperties, ReactNode } from "react";
import { classNames } from "./class-names.ts";
import { CloseIcon } from "./CloseIcon.tsx";
import { useEscapeLayer } from "./escape-layers.ts";
import "./dialog-frame.css";

export interface DialogFrameProps {
  /** The panel's classes. */
  className: string;
  /** Extra classes of the backdrop: its layer and its shade. */
  backdropClassName?: string;
  /** The panel's accessible name; by default its title. */
  label?: string;
  /** The id of the element inside the panel that names it, in place of a label. */
  labelledBy?: string;
  /** The heading of the title row. */
  title?: string;
  /** What the title row shows in place of a plain heading. */
  heading?: ReactNode;
  /** An extra class of the close button. */
  closeClassName?: string;
  onClose?(): void;
  /** The panel's element: a dialog in the middle, or a side panel. */
  as?: "div" | "aside";
  style?: CSSProperties;
  children: ReactNode;
}

function staysOpen(): void {}

export function DialogFrame({
  className,
  backdropClassName,
  label,
  labelledBy,
  title,
  heading,
  closeClassName,
  onClose,
  as: Panel = "div",
  style,
  children,
}: DialogFrameProps) {
  useEscapeLayer(onClose ?? staysOpen);
  const hasTitleRow = title !== undefined || heading !== undefined;
  return (
    <div className={classNames("dialog-frame", backdropClassName)} role="presentation" onClick={onClose}>
      <Panel
        className={className}
        role="dialog"
        aria-modal="true"
        aria-label={label ?? title}
        aria-labelledby={labelledBy}
        style={style}
        onClick={(event) => event.stopPropagation()}
      >
        {hasTitleRow ? (
          <header className="dialog-frame__title">
            {heading ?? <h2 className="dialog-frame__heading">{title}</h2>}
            {onClose ? (
              <button
                type="button"
                className={classNames("dialog-frame__close", closeClassName)}
                aria-label="close"
                onClick={onClose}
              >
                <CloseIcon />
              </button>
            ) : null}
          </header>
        ) : null}
        {children}
      </Panel>
    </div>
  );
}
