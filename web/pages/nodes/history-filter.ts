// The reward history's type filter: which rows the table shows and which series the chart draws.
import type { RewardHistoryAnswer, RewardHistoryEntry, RewardType } from "./earning-records.ts";

export type HistoryFilter = RewardType;

export const ALL_KEY = "ALL";

/** The built-in first entry; its label is the translated "All". */
export function allFilter(label: string): HistoryFilter {
  return { key: ALL_KEY, label, color: "#000000", type: ALL_KEY };
}

/** "All" followed by the answer's types in order. */
export function historyFilters(all: HistoryFilter, answer: RewardHistoryAnswer | undefined): HistoryFilter[] {
  return [all, ...(answer?.types ?? [])];
}

/** Every entry under "All" or without a selection, else those of the selected type. */
export function shownHistories(
  answer: RewardHistoryAnswer | undefined,
  selected: HistoryFilter | undefined,
): RewardHistoryEntry[] {
  const histories = answer?.histories ?? [];
  if (selected === undefined || selected.key === ALL_KEY) return histories;
  return histories.filter((entry) => entry.type === selected.type);
}

/** The chart's series: every type, or only the one whose key the filter names. */
export function shownSeries(answer: RewardHistoryAnswer | undefined, filter: HistoryFilter | undefined): RewardType[] {
  const types = answer?.types ?? [];
  if (!filter?.key || filter.key === ALL_KEY) return types;
  return types.filter((type) => type.key === filter.key);
}
