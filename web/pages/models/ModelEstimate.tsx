// The time and reward a job of the model is estimated to take and pay.
import { useTranslation } from "react-i18next";
import { keluIcon } from "../../core/views/images.ts";
import type { ModelRecord } from "../../work/models/model-record.ts";
import { ClockIcon } from "../shared/icons.tsx";
import { rewardText, secondsText } from "./model-figures.ts";

export interface ModelEstimateProps {
  model: ModelRecord;
  size?: "small" | "large";
}

export function ModelEstimate({ model, size = "small" }: ModelEstimateProps) {
  const { t } = useTranslation();
  const perJob = ` / ${t("model.label.job")}`;
  return (
    <div className={`model-estimate model-estimate--${size}`}>
      {size === "small" ? <span className="model-estimate__caption">{t("model.label.estimate")}</span> : null}
      <span className="model-estimate__figure" data-testid="estimate-time">
        <ClockIcon />
        {secondsText(model.estimate?.secondPerJob)}
        {perJob}
      </span>
      <span className="model-estimate__figure" data-testid="estimate-reward">
        <img className="coin" src={keluIcon} alt="" />
        {rewardText(model.estimate?.keluPerJob)}
        {perJob}
      </span>
    </div>
  );
}
