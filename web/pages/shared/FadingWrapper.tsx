// Shows its children fading in when it mounts.
import type { ReactNode } from "react";
import "./shared.css";

export interface FadingWrapperProps {
  className?: string;
  children?: ReactNode;
}

export function FadingWrapper({ className, children }: FadingWrapperProps) {
  return <div className={className ? `fading-wrapper ${className}` : "fading-wrapper"}>{children}</div>;
}
