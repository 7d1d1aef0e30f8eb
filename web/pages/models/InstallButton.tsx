// The install or update control of one model, read live from the store: the button, the
// download progress (a ring on cards, a bar in the detail panel) or "Installing".
import type { MouseEvent } from "react";
import { useTranslation } from "react-i18next";
import type { DownloadProgress } from "../../work/models/download-progress.ts";
import { installModel } from "../../work/models/model-steps.ts";
import { useModelStore } from "../../work/models/model-store.ts";
import { useModelRequirementsCheck } from "../../work/models/useModelRequirementsCheck.ts";
import {
  downloadedSizes,
  drawnPercent,
  installControl,
  percentText,
  type InstallControlSize,
} from "./install-control.ts";
import { LoadingCircle } from "./LoadingCircle.tsx";
import { modelStepServices } from "./model-step-views.ts";

export interface InstallButtonProps {
  modelId: string;
  size?: InstallControlSize;
}

export function InstallButton({ modelId, size = "small" }: InstallButtonProps) {
  const { t } = useTranslation();
  const model = useModelStore((state) => state.allModels.find((candidate) => candidate.id === modelId));
  const check = useModelRequirementsCheck(model);
  if (model === undefined) return null;
  const control = installControl(model, check, size);
  const className = `install-button install-button--${size}`;
  switch (control.kind) {
    case "installing":
      return (
        <button type="button" className={className} disabled onClick={stop}>
          <LoadingCircle />
          {t("model.label.installing")}
        </button>
      );
    case "downloading":
      return size === "small" ? (
        <ProgressRing percent={control.progress.percent} />
      ) : (
        <ProgressDetail progress={control.progress} />
      );
    case "none":
      return null;
    case "button":
      return (
        <button
          type="button"
          className={className}
          disabled={control.disabled}
          onClick={(event) => {
            stop(event);
            void installModel(modelStepServices, modelId, check);
          }}
        >
          {t(control.labelKey)}
        </button>
      );
  }
}

function stop(event: MouseEvent): void {
  event.stopPropagation();
}

const RING_SIZE = 24;
const RING_STROKE = 6;

/** A 24 px ring filled to the percent, with a small square in its centre; no action of its own. */
function ProgressRing({ percent }: { percent: number }) {
  const radius = (RING_SIZE - RING_STROKE) / 2;
  const circumference = 2 * Math.PI * radius;
  const drawn = drawnPercent(percent);
  return (
    <span
      className="progress-ring"
      role="progressbar"
      aria-valuemin={0}
      aria-valuemax={100}
      aria-valuenow={drawn}
      data-percent={percent}
      onClick={stop}
    >
      <svg width={RING_SIZE} height={RING_SIZE} viewBox={`0 0 ${RING_SIZE} ${RING_SIZE}`}>
        <circle
          cx={RING_SIZE / 2}
          cy={RING_SIZE / 2}
          r={radius}
          fill="none"
          stroke="#ffffff1f"
          strokeWidth={RING_STROKE}
        />
        <circle
          className="progress-ring__value"
          cx={RING_SIZE / 2}
          cy={RING_SIZE / 2}
          r={radius}
          fill="none"
          stroke="#009874"
          strokeWidth={RING_STROKE}
          strokeDasharray={circumference}
          strokeDashoffset={circumference * (1 - drawn / 100)}
          transform={`rotate(-90 ${RING_SIZE / 2} ${RING_SIZE / 2})`}
        />
        <rect x={RING_SIZE / 2 - 2.5} y={RING_SIZE / 2 - 2.5} width={5} height={5} rx={1} fill="#009874" />
      </svg>
    </span>
  );
}

/** A thin bar filled to the percent, the percent with one decimal and the two byte counts. */
function ProgressDetail({ progress }: { progress: DownloadProgress }) {
  const { t } = useTranslation();
  const drawn = drawnPercent(progress.percent);
  return (
    <div className="download-detail" onClick={stop}>
      <div
        className="download-detail__bar"
        role="progressbar"
        aria-valuemin={0}
        aria-valuemax={100}
        aria-valuenow={drawn}
      >
        <div className="download-detail__fill" style={{ width: `${drawn}%` }} />
      </div>
      <span className="download-detail__percent">
        {`${t("model.label.downloading")} (${percentText(progress.percent)}%)`}
      </span>
      <span className="download-detail__sizes">{t("model.label.n_of_m_downloaded", downloadedSizes(progress))}</span>
    </div>
  );
}
