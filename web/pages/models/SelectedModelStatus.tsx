// The install state block of the detail panel, read live from the store: for an installed,
// current model its switch and the Uninstall button; for any other its large install control.
import { useState } from "react";
import { useTranslation } from "react-i18next";
import { Loading } from "../../core/views/Loading.tsx";
import { uninstallModel } from "../../work/models/model-steps.ts";
import { useModelStore } from "../../work/models/model-store.ts";
import { TrashIcon } from "../shared/icons.tsx";
import { InstallButton } from "./InstallButton.tsx";
import { modelStepServices } from "./model-step-views.ts";
import { ToggleEnableModel } from "./ToggleEnableModel.tsx";

export interface SelectedModelStatusProps {
  modelId: string;
  onUninstalled(): void;
}

export function SelectedModelStatus({ modelId, onUninstalled }: SelectedModelStatusProps) {
  const { t } = useTranslation();
  const model = useModelStore((state) => state.allModels.find((candidate) => candidate.id === modelId));
  const [isRemoving, setIsRemoving] = useState(false);
  if (model === undefined) return null;
  if (model.localImage === undefined || model.isOutOfDate) {
    return (
      <div className="selected-model__status">
        <InstallButton modelId={modelId} size="large" />
      </div>
    );
  }
  const uninstall = () =>
    void uninstallModel(modelStepServices, modelId, { onRemovingChange: setIsRemoving, onRemoved: onUninstalled });
  return (
    <div className="selected-model__status selected-model__status--installed">
      <div className="selected-model__actions">
        <ToggleEnableModel modelId={modelId} />
        <button type="button" className="selected-model__uninstall" disabled={isRemoving} onClick={uninstall}>
          {isRemoving ? <Loading size={16} /> : <TrashIcon />}
          {t("model.label.uninstall")}
        </button>
      </div>
      <span className="selected-model__caption">{t("model.label.training_jobs_related_to_this_model")}</span>
    </div>
  );
}
