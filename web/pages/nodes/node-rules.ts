// What the node panel shows of the member's nodes.
import type { CloudNodeRecord } from "./earning-records.ts";
import amdLogo from "./brands/amd.svg";
import nvidiaLogo from "./brands/nvidia.svg";
import qualcommLogo from "./brands/qualcomm.svg";

/** Chip brand (lower case) → logo picture. */
export const brandMap: Record<string, string> = {
  amd: amdLogo,
  qualcomm: qualcommLogo,
  nvidia: nvidiaLogo,
};

/** Verified nodes that have not expired at `now`, in answer order. */
export function activeNodes(nodes: readonly CloudNodeRecord[] | undefined, now: Date): CloudNodeRecord[] {
  return (nodes ?? []).filter(
    (node) => node.status === "VERIFIED" && !(new Date(node.expiredAt).getTime() < now.getTime()),
  );
}

/** The logo of a brand in any letter case, or undefined outside the table. */
export function brandLogo(cardBrand: string | null | undefined): string | undefined {
  const key = (cardBrand ?? "").toLowerCase();
  return Object.hasOwn(brandMap, key) ? brandMap[key] : undefined;
}

/** "0x" with alpha, red, green and blue, as the backend writes its colours. */
const ALPHA_FIRST = /^0x([0-9a-f]{2})([0-9a-f]{6})$/i;

/**
 * A colour text for the page: "0xAARRGGBB" as "#RRGGBBAA"; any other 8-character text unchanged;
 * any other with its first two characters replaced by "#".
 */
export function nodeColour(text: string | null | undefined): string {
  const colour = text ?? "";
  const alphaFirst = ALPHA_FIRST.exec(colour);
  if (alphaFirst !== null) return `#${alphaFirst[2]}${alphaFirst[1]}`;
  return colour.length === 8 ? colour : `#${colour.slice(2)}`;
}

/** The reward bar's fill in per cent, 0 for a node without a total, within 0 … 100. */
export function rewardShare(received: number, totalReward: number): number {
  if (!(totalReward > 0) || !Number.isFinite(received)) return 0;
  return Math.min(100, Math.max(0, (received * 100) / totalReward));
}
