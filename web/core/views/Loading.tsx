// The spinner: an arc turning once a second in quarter turns, in a loop from the moment it is
// shown. The whole picture turns (its ring is round), so each step moves one small box and
// repaints nothing else.
import "./loading.css";

export function Loading({ size = 24 }: { size?: number }) {
  return (
    <svg className="loading-spinner" width={size} height={size} viewBox="0 0 24 24" role="progressbar" aria-busy="true">
      <circle cx="12" cy="12" r="10" fill="none" stroke="#009874" strokeOpacity="0.25" strokeWidth="3" />
      <path d="M12 2a10 10 0 0 1 10 10" fill="none" stroke="#009874" strokeWidth="3" strokeLinecap="round" />
    </svg>
  );
}
