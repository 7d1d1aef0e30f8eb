// The job log: one line per entry, the newest lowest, coloured by level. Each line keeps its row
// while it is listed: a new entry adds one row and the one past the limit drops one. Lines that
// come while the page is out of sight are drawn when it shows again.
import { memo } from "react";
import { type JobLogEntry, useJobStore } from "../../work/jobs/job-store.ts";
import { useSliceWhileShown } from "../shared/page-visibility.ts";

const JobLogLine = memo(function JobLogLine({ entry }: { entry: JobLogEntry }) {
  return <li className={`job-logs__line job-logs__line--${entry.level}`}>{entry.message}</li>;
});

export function JobLogs() {
  const logs = useSliceWhileShown(useJobStore, (state) => state.logs);
  return (
    <ol className="job-logs">
      {logs.map((entry) => (
        <JobLogLine key={entry.id} entry={entry} />
      ))}
    </ol>
  );
}
