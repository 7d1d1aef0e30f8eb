// Offers of the self-update service as tests need them.
import type { UpdateOffer } from "../../core/bridge/self-update.ts";

let nextRid = 1;

/** An offer of `version` over the running "0.2.1". */
export function updateOffer(version: string, fields: Partial<UpdateOffer> = {}): UpdateOffer {
  return { rid: nextRid++, available: true, currentVersion: "0.2.1", version, date: null, body: "", ...fields };
}
