// A status dot: a loader while loading, red on error, else green with two pinging rings.
import { Loading } from "../../core/views/Loading.tsx";
import "./shared.css";

export interface AnimationPingProps {
  isLoading?: boolean;
  isError?: boolean;
}

export function AnimationPing({ isLoading = false, isError = false }: AnimationPingProps) {
  if (isLoading) return <Loading size={12} />;
  if (isError) return <span className="status-dot status-dot--error" data-status="error" />;
  return (
    <span className="status-dot status-dot--ok" data-status="ok">
      <span className="status-dot__ring" />
      <span className="status-dot__ring status-dot__ring--late" />
    </span>
  );
}
