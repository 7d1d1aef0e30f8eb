// The cards of the queue row: the running job, a waiting job, a free slot and the empty state.
import { useTranslation } from "react-i18next";
import { Loading } from "../../core/views/Loading.tsx";
import { CpuIcon, RamIcon, WifiIcon } from "../shared/icons.tsx";
import { emptyStateBackground, gpuIcon, jobIllustration, trainStatusBackground } from "../shared/page-images.ts";
import { CurrentJobWithStatusCheck } from "./CurrentJobWithStatusCheck.tsx";
import { Reward } from "./Reward.tsx";
import { estimateText, type ShownOrder } from "./job-view.ts";

export function CurrentRunningJob({ job }: { job: ShownOrder }) {
  return (
    <div className="job-card job-card--running" style={{ backgroundImage: `url("${trainStatusBackground}")` }}>
      <CurrentJobWithStatusCheck job={job} />
    </div>
  );
}

export function ListPendingJobItem({ job }: { job: ShownOrder }) {
  return (
    <div className="job-card">
      <div className="job-card__head">
        <img className="job-card__icon" src={job.icon} alt={job.title} />
        <div className="job-card__summary">
          <span className="job-card__title">{job.title}</span>
          <span className="job-card__estimate">Estimated time: {estimateText(job)}</span>
        </div>
        <Reward amount={job.reward} sign="+ " />
      </div>
      <div className="job-card__specs">
        <span>
          <WifiIcon /> Wifi
        </span>
        <span>
          <RamIcon /> RAM
        </span>
        <span>
          <CpuIcon /> CPU
        </span>
        <span>
          <img src={gpuIcon} alt="" width={14} height={14} /> GPU
        </span>
      </div>
    </div>
  );
}

export function ListPendingJobItemPlaceholder() {
  const { t } = useTranslation();
  return (
    <div className="job-card job-card--free">
      <Loading size={20} />
      <span>{t("job.label.waiting_for_job")}</span>
    </div>
  );
}

export interface EmptyJobProps {
  message: string;
  actionMessage?: string;
  onAction?: () => void;
}

export function EmptyJob({ message, actionMessage, onAction }: EmptyJobProps) {
  return (
    <div className="empty-job" style={{ backgroundImage: `url("${emptyStateBackground}")` }}>
      <img src={jobIllustration} alt="" width={72} height={72} />
      <p className="empty-job__message">{message}</p>
      {actionMessage ? (
        <button type="button" className="empty-job__action" onClick={onAction}>
          {actionMessage}
        </button>
      ) : null}
    </div>
  );
}
