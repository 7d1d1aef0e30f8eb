// The enable switch of an installed model; switching it off asks first.
import { switchModelEnabled } from "../../work/models/model-steps.ts";
import { useModelStore } from "../../work/models/model-store.ts";
import { Switch } from "../shared/Switch.tsx";
import { modelStepServices } from "./model-step-views.ts";

export function ToggleEnableModel({ modelId }: { modelId: string }) {
  const isEnabled = useModelStore((state) => state.allModels.find((model) => model.id === modelId)?.isEnabled ?? false);
  return (
    <Switch checked={isEnabled} onChange={(enabled) => void switchModelEnabled(modelStepServices, modelId, enabled)} />
  );
}
