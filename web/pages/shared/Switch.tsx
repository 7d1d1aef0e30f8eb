// A two-state switch without state of its own.
import type { MouseEvent } from "react";
import "./shared.css";

export interface SwitchProps {
  checked: boolean;
  onChange(checked: boolean): void;
}

export function Switch({ checked, onChange }: SwitchProps) {
  const toggle = (event: MouseEvent) => {
    event.stopPropagation();
    onChange(!checked);
  };
  return (
    <button
      type="button"
      role="switch"
      aria-checked={checked}
      className={checked ? "switch switch--on" : "switch"}
      onClick={toggle}
    >
      <span className="switch__knob" />
    </button>
  );
}
