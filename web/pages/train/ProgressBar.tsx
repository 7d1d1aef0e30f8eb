// The running job's bar: a glowing fill, the percentage clamped to 0 … 100.

export function ProgressBar({ percentage }: { percentage: number }) {
  const width = Math.min(100, Math.max(0, Number.isFinite(percentage) ? percentage : 0));
  return (
    <div className="progress-bar" role="progressbar" aria-valuenow={width} aria-valuemin={0} aria-valuemax={100}>
      <div className="progress-bar__fill" style={{ width: `${width}%` }} />
    </div>
  );
}
