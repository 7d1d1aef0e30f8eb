// A small indicator of two arcs turning in opposite directions.

export function LoadingCircle({ className }: { className?: string }) {
  return (
    <span className={className ? `loading-circle ${className}` : "loading-circle"} role="progressbar" aria-busy="true">
      <span className="loading-circle__outer" />
      <span className="loading-circle__inner" />
    </span>
  );
}
