// What the page does with one value that the native pull delivers: a progress record with a
// layer id is merged into the model store; a text is read as JSON first, and anything else (the
// pull's failure text, records without an id) is left alone.
import type { PullProgressPayload } from "./model-record.ts";

export function handlePullProgress(value: unknown, update: (payload: PullProgressPayload) => void): void {
  let record = value;
  if (typeof value === "string") {
    try {
      record = JSON.parse(value);
    } catch {
      return;
    }
  }
  if (typeof record !== "object" || record === null) return;
  const { id } = record as { id?: unknown };
  if (typeof id === "string" && id !== "") update(record as PullProgressPayload);
}
