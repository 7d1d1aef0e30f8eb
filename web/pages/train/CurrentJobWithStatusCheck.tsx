// The running job's state: its error, its success, or its live progress.
import { getErrorMessage } from "../../core/http/error-message.ts";
import { useJobStore } from "../../work/jobs/job-store.ts";
import { HourglassIcon } from "../shared/icons.tsx";
import { CountUp } from "./CountUp.tsx";
import { AnimationError, AnimationSuccess } from "./JobAnimations.tsx";
import { ProgressBar } from "./ProgressBar.tsx";
import { Reward } from "./Reward.tsx";
import { displayedProgress, runningJobState, type ShownOrder } from "./job-view.ts";

export function CurrentJobWithStatusCheck({ job }: { job: ShownOrder }) {
  const currentJob = useJobStore((state) => state.currentJob);
  if (currentJob === null) return null;
  const state = runningJobState(currentJob);
  if (state.kind === "error") {
    return (
      <div className="running-job running-job--end">
        <AnimationError />
        <p className="running-job__error">{getErrorMessage(state.error)}</p>
      </div>
    );
  }
  if (state.kind === "success") {
    return (
      <div className="running-job running-job--end">
        <AnimationSuccess />
        <Reward amount={state.reward} />
      </div>
    );
  }
  const progress = displayedProgress(currentJob);
  return (
    <div className="running-job">
      <div className="running-job__head">
        <HourglassIcon />
        {currentJob.startTime ? <CountUp startTime={currentJob.startTime} /> : null}
        <span className="running-job__title">{job.title}</span>
      </div>
      <div className="running-job__status">
        <span className="running-job__status-text">{state.status}</span>
        <span className="running-job__id">{state.shortId}</span>
      </div>
      <ProgressBar percentage={progress} />
      <div className="running-job__foot">
        <Reward amount={job.reward} />
        <span className="running-job__percent">{progress}%</span>
      </div>
    </div>
  );
}
