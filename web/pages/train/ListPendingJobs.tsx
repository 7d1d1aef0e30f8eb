// The job queue row: the queued jobs in order with the running one first, and free slots up to three
// cards; or, with an empty queue, why no job comes.
import { useTranslation } from "react-i18next";
import { useNavigate } from "react-router-dom";
import { useJobStore } from "../../work/jobs/job-store.ts";
import { useModelStore } from "../../work/models/model-store.ts";
import { MANAGE_MODELS_PATH } from "../shared/route-paths.ts";
import { CurrentRunningJob, EmptyJob, ListPendingJobItem, ListPendingJobItemPlaceholder } from "./JobCards.tsx";
import { placeholderCount, queueView, shownOrder } from "./job-view.ts";

export function ListPendingJobs() {
  const { t } = useTranslation();
  const navigate = useNavigate();
  const pendingJobs = useJobStore((state) => state.pendingJobs);
  const currentJobId = useJobStore((state) => state.currentJob?.id);
  const isAutoRunningEnabled = useJobStore((state) => state.isAutoRunningEnabled);
  const installedTypeCount = useModelStore((state) => state.getInstalledModelTypes().length);

  const free = Array.from({ length: placeholderCount(pendingJobs.length) }, (_, index) => (
    <ListPendingJobItemPlaceholder key={`free-${index}`} />
  ));
  switch (queueView(pendingJobs.length, installedTypeCount, isAutoRunningEnabled)) {
    case "install-model":
      return (
        <EmptyJob
          message={t("train.label.you_must_install_at_least_one_model")}
          actionMessage={t("train.label.install_now")}
          onAction={() => void navigate(MANAGE_MODELS_PATH)}
        />
      );
    case "auto-run-off":
      return <EmptyJob message={t("train.label.you_have_disabled_auto_run_jobs")} />;
    case "waiting":
      return <div className="job-queue hidden-scrollbar">{free}</div>;
    case "jobs":
      return (
        <div className="job-queue hidden-scrollbar">
          {pendingJobs.map((order) => {
            const job = shownOrder(order);
            return job.id === currentJobId ? (
              <CurrentRunningJob key={job.id} job={job} />
            ) : (
              <ListPendingJobItem key={job.id} job={job} />
            );
          })}
          {free}
        </div>
      );
  }
}
