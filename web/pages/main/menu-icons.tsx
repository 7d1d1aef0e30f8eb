// The sidebar's line pictures, 24 × 24, drawn in the current text colour.
import { LineIcon } from "../shared/icons.tsx";

export function TrainIcon() {
  return (
    <LineIcon size={24}>
      <rect x="6" y="6" width="12" height="12" rx="2" />
      <rect x="9.5" y="9.5" width="5" height="5" rx="1" />
      <path d="M9 3v3M15 3v3M9 18v3M15 18v3M3 9h3M3 15h3M18 9h3M18 15h3" />
    </LineIcon>
  );
}

export function ModelsIcon() {
  return (
    <LineIcon size={24}>
      <path d="M12 3l8 4.5v9L12 21l-8-4.5v-9L12 3z" />
      <path d="M4 7.5l8 4.5 8-4.5M12 12v9" />
    </LineIcon>
  );
}

/** The BETA badge over the logo, 22 × 10. */
export function BetaBadge() {
  return (
    <svg className="sidebar__beta" width="22" height="10" viewBox="0 0 22 10" role="img" aria-label="BETA">
      <rect width="22" height="10" rx="3" fill="#009874" />
      <text
        x="11"
        y="7.5"
        fill="#ffffff"
        fontSize="6.5"
        fontWeight="700"
        textAnchor="middle"
        fontFamily="Inter, sans-serif"
      >
        BETA
      </text>
    </svg>
  );
}
