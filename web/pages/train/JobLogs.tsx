// The job log: one line per entry, the newest lowest, coloured by level.
import { useJobStore } from "../../work/jobs/job-store.ts";

export function JobLogs() {
  const logs = useJobStore((state) => state.logs);
  return (
    <ol className="job-logs">
      {logs.map((entry, index) => (
        <li
          key={`${entry.timestamp}-${logs.length - index}`}
          className={`job-logs__line job-logs__line--${entry.level}`}
        >
          {entry.message}
        </li>
      ))}
    </ol>
  );
}
