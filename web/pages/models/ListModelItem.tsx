// One model card: badge, icon and name, stats, estimate, and at the bottom right an optional
// warning before the card's control. A click on the card selects the model; the controls keep
// their clicks to themselves.
import type { MouseEvent } from "react";
import { useTranslation } from "react-i18next";
import type { ModelRecord } from "../../work/models/model-record.ts";
import { useModelRequirementsCheck } from "../../work/models/useModelRequirementsCheck.ts";
import { ArrowRightIcon, WarningIcon } from "../shared/icons.tsx";
import { InstallButton } from "./InstallButton.tsx";
import { cardWarning, requirementNoticeText } from "./model-figures.ts";
import { askWithWarning } from "./model-step-views.ts";
import { ModelBadge } from "./ModelBadge.tsx";
import { ModelEstimate } from "./ModelEstimate.tsx";
import { ModelIcon } from "./ModelIcon.tsx";
import { ModelModelStats } from "./ModelModelStats.tsx";
import { ToggleEnableModel } from "./ToggleEnableModel.tsx";

export interface ListModelItemProps {
  model: ModelRecord;
  isFilterInstalled: boolean;
  onSelect(model: ModelRecord): void;
}

export function ListModelItem({ model, isFilterInstalled, onSelect }: ListModelItemProps) {
  const { t } = useTranslation();
  const check = useModelRequirementsCheck(model);
  const warning = cardWarning(model, check, isFilterInstalled);

  const openNotice = async (event: MouseEvent) => {
    event.stopPropagation();
    const message =
      warning === "requirements" ? requirementNoticeText(t, check) : t("model.label.out_of_date_description");
    const answer = await askWithWarning({
      message,
      buttonsInColumn: true,
      buttons: [
        { id: "ok", label: t("model.label.view_details") },
        { id: "cancel", label: t("model.label.later") },
      ],
    });
    if (answer === "ok") onSelect(model);
  };

  return (
    <article id={model.id} className="model-card" onClick={() => onSelect(model)}>
      <div className="model-card__badge">
        <ModelBadge badge={model.topics} />
      </div>
      <header className="model-card__title">
        <ModelIcon src={model.icon} size={32} />
        <span className="model-card__name">{model.name}</span>
        <ArrowRightIcon />
      </header>
      <ModelModelStats model={model} />
      <ModelEstimate model={model} />
      <footer className="model-card__controls">
        {warning === null ? null : (
          <button
            type="button"
            className="model-card__warning"
            aria-label={warning === "requirements" ? "requirements" : "out of date"}
            onClick={(event) => void openNotice(event)}
          >
            <WarningIcon size={18} />
          </button>
        )}
        {isFilterInstalled && !model.isOutOfDate ? (
          <ToggleEnableModel modelId={model.id} />
        ) : (
          <InstallButton modelId={model.id} />
        )}
      </footer>
    </article>
  );
}
