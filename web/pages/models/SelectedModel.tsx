// The detail panel of the selected model, sliding in from the right over a dimmed backdrop. It
// shows the record as it was when selected; its status block reads the store live.
import { useTranslation } from "react-i18next";
import type { ModelRecord } from "../../work/models/model-record.ts";
import { startModelListRefresh } from "../../work/models/useListModel.ts";
import { useModelRequirementsCheck } from "../../work/models/useModelRequirementsCheck.ts";
import { DialogFrame } from "../shared/DialogFrame.tsx";
import { WarningIcon } from "../shared/icons.tsx";
import { gibText, showsShortfall } from "./model-figures.ts";
import { ModelEstimate } from "./ModelEstimate.tsx";
import { ModelIcon } from "./ModelIcon.tsx";
import { ModelModelStats } from "./ModelModelStats.tsx";
import { SelectedModelStatus } from "./SelectedModelStatus.tsx";

export interface SelectedModelProps {
  model: ModelRecord;
  isOpen: boolean;
  setIsOpen(isOpen: boolean): void;
}

export function SelectedModel({ model, isOpen, setIsOpen }: SelectedModelProps) {
  const { t } = useTranslation();
  const check = useModelRequirementsCheck(model);
  const close = () => setIsOpen(false);
  if (!isOpen) return null;
  const shortfall = showsShortfall(model);
  const title = t("model.label.minimum_system_requirements").replace(/:$/, "");
  const rows: { label: string; value: string; missing: boolean }[] = [
    { label: "Memory:", value: `${gibText(model.config?.ram?.total, 1)} GB RAM`, missing: check.missingRam > 0 },
    {
      label: "Graphics:",
      value: `${gibText(model.config?.gpu?.vram?.total, 1)} GB VRAM`,
      missing: check.missingVram > 0,
    },
    {
      label: "Storage:",
      value: `${gibText(model.config?.disk?.total, 1)} GB available storage`,
      missing: check.missingDiskSpace > 0,
    },
  ];
  return (
    <DialogFrame
      as="aside"
      className="selected-model"
      backdropClassName="selected-model__backdrop"
      label={model.name}
      heading={
        <>
          <ModelIcon src={model.icon} size={40} />
          <div className="selected-model__heading">
            <h2 className="selected-model__name">{model.name}</h2>
            <ModelModelStats model={model} showBadge size="large" />
          </div>
        </>
      }
      onClose={close}
    >
      <SelectedModelStatus
        modelId={model.id}
        onUninstalled={() => {
          close();
          startModelListRefresh();
        }}
      />
      {model.isOutOfDate ? <Notice text={t("model.label.update_to_receive_jobs")} /> : null}
      <p className="selected-model__description">{model.description}</p>
      <section className="selected-model__box">
        <h3>{t("model.label.estimate_time_and_reward")}</h3>
        <ModelEstimate model={model} size="large" />
      </section>
      <section className="selected-model__box">
        <h3>{title}</h3>
        {shortfall && !check.isSatisfied ? (
          <Notice
            text={t("model.label.your_device_does_not_meet_the_requirements_to_train_jobs_related_to_this_model")}
          />
        ) : null}
        <dl className="selected-model__requirements">
          <div className="selected-model__row">
            <dt>Processor (CPU):</dt>
            <dd>{model.config?.cpu?.model}</dd>
          </div>
          {rows.map((row) => (
            <div
              key={row.label}
              className={
                shortfall && row.missing ? "selected-model__row selected-model__row--missing" : "selected-model__row"
              }
            >
              <dt>{row.label}</dt>
              <dd>{row.value}</dd>
            </div>
          ))}
        </dl>
      </section>
    </DialogFrame>
  );
}

function Notice({ text }: { text: string }) {
  return (
    <p className="selected-model__notice">
      <WarningIcon />
      {text}
    </p>
  );
}
