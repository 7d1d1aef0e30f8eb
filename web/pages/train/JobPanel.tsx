// The job panel: the job-channel and Docker statuses, the auto-run switch, the reward-history
// button, the radar and the queue row.
import type { ReactNode } from "react";
import { useTranslation } from "react-i18next";
import { useJobStore } from "../../work/jobs/job-store.ts";
import { useMainPageContext } from "../main/main-page-context.tsx";
import { AnimationPing } from "../shared/AnimationPing.tsx";
import { CloudIcon, DocumentIcon, DockerIcon } from "../shared/icons.tsx";
import { Switch } from "../shared/Switch.tsx";
import { ListPendingJobs } from "./ListPendingJobs.tsx";
import { TrainRadar } from "./TrainRadar.tsx";
import { channelStatusView, dockerStatusView, type StatusView } from "./job-view.ts";

export interface JobPanelProps {
  onShowRewardHistoryModal(): void;
}

export function JobPanel({ onShowRewardHistoryModal }: JobPanelProps) {
  const { t } = useTranslation();
  const { dockerStatus, cloudComputingStatus } = useMainPageContext();
  const isAutoRunningEnabled = useJobStore((state) => state.isAutoRunningEnabled);
  const setIsAutoRunningEnabled = useJobStore((state) => state.setIsAutoRunningEnabled);
  return (
    <section className="job-panel">
      <header className="job-panel__header">
        <h2 className="job-panel__title">{t("common.label.ai_on_edge_computing")}</h2>
        <Status testId="job-channel-status" icon={<CloudIcon />} view={channelStatusView(cloudComputingStatus)} />
        <Status testId="docker-status" icon={<DockerIcon />} view={dockerStatusView(dockerStatus)} />
        <div className="job-panel__actions">
          <label className="job-panel__auto">
            <Switch checked={isAutoRunningEnabled} onChange={() => setIsAutoRunningEnabled(!isAutoRunningEnabled)} />
            {t("common.label.auto")}
          </label>
          <button
            type="button"
            className="job-panel__history"
            aria-label={t("train.label.reward_history")}
            onClick={onShowRewardHistoryModal}
          >
            <DocumentIcon />
          </button>
        </div>
      </header>
      <div className="job-panel__body">
        <TrainRadar />
        <div className="job-panel__queue">
          <ListPendingJobs />
        </div>
      </div>
    </section>
  );
}

function Status({ testId, icon, view }: { testId: string; icon: ReactNode; view: StatusView }) {
  const { t } = useTranslation();
  return (
    <span className="job-panel__status" data-testid={testId}>
      {icon}
      <AnimationPing isLoading={view.isLoading} isError={view.isError} />
      <span>{t(view.labelKey)}</span>
    </span>
  );
}
