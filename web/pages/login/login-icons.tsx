// The line pictures of the login page, drawn in the current text colour.
import type { ReactNode } from "react";

function LineIcon({ size, strokeWidth = 1.5, children }: { size: number; strokeWidth?: number; children: ReactNode }) {
  return (
    <svg
      width={size}
      height={size}
      viewBox="0 0 24 24"
      fill="none"
      stroke="currentColor"
      strokeWidth={strokeWidth}
      strokeLinecap="round"
      strokeLinejoin="round"
      aria-hidden="true"
    >
      {children}
    </svg>
  );
}

export const QrSymbol = () => (
  <LineIcon size={40}>
    <rect x="3" y="3" width="7" height="7" rx="1" />
    <rect x="14" y="3" width="7" height="7" rx="1" />
    <rect x="3" y="14" width="7" height="7" rx="1" />
    <path d="M14 14h3v3h-3zM18 18h3v3h-3zM14 20v1M20 14v1" />
  </LineIcon>
);

export const ScreenSymbol = () => (
  <LineIcon size={40}>
    <rect x="2.5" y="4" width="19" height="13" rx="1.5" />
    <path d="M9 21h6M12 17v4" />
  </LineIcon>
);

export const RetryIcon = () => (
  <LineIcon size={40} strokeWidth={1.8}>
    <path d="M20 12a8 8 0 1 1-2.34-5.66M20 4v4.5h-4.5" />
  </LineIcon>
);

export const GlobeIcon = () => (
  <LineIcon size={18}>
    <circle cx="12" cy="12" r="9" />
    <path d="M3 12h18M12 3c2.5 2.6 3.75 5.6 3.75 9S14.5 18.4 12 21c-2.5-2.6-3.75-5.6-3.75-9S9.5 5.6 12 3z" />
  </LineIcon>
);

export const DownArrow = () => (
  <LineIcon size={14} strokeWidth={2}>
    <path d="M6 9l6 6 6-6" />
  </LineIcon>
);
