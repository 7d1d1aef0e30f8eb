// A full-width track whose fill shows `current` of `total` (empty while `total` is 0).

export interface SimpleProgressBarProps {
  current: number;
  total: number;
}

export function SimpleProgressBar({ current, total }: SimpleProgressBarProps) {
  const percent = total > 0 ? (current / total) * 100 : 0;
  return (
    <div
      className="simple-progress"
      role="progressbar"
      aria-valuemin={0}
      aria-valuemax={100}
      aria-valuenow={Math.round(percent)}
    >
      <div className="simple-progress__fill" style={{ width: `${percent}%` }} />
    </div>
  );
}
