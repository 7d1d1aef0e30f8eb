// The model whose jobs the polling source asks for.
import type { ModelRecord } from "../models/model-record.ts";

export const DEFAULT_MODEL_ID = "OBJECT_DETECTION_Yvm5HpozEH";

/** Held, installed, enabled, current and still in the catalogue. */
export function isDefaultModelUsable(models: readonly ModelRecord[]): boolean {
  const model = models.find((candidate) => candidate.id === DEFAULT_MODEL_ID);
  return (
    model !== undefined &&
    model.localImage !== undefined &&
    model.isEnabled &&
    !model.isOutOfDate &&
    !model.isDiscontinued
  );
}
