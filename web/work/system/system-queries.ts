// The polled machine facts: the system overview and the GPU list, each under its own query key
// with one shared poll, never refetched on focus, on mount with a cached answer, or on reconnection.
import { useQuery } from "@tanstack/react-query";
import { nativeCommands } from "../../core/bridge/native-commands.ts";
import type { GpuInfo } from "../../core/bridge/native-types.ts";
import { useSharedPoll } from "./shared-poll.ts";

export const SYSTEM_OVERVIEW_KEY = ["system-overview"] as const;
export const GPUS_INFO_KEY = ["gpus-info"] as const;
export const DEFAULT_POLL_MS = 1000;

const NO_OTHER_REFRESH = { refetchOnWindowFocus: false, refetchOnMount: false, refetchOnReconnect: false } as const;

export function useSystemOverview(intervalMs = DEFAULT_POLL_MS) {
  useSharedPoll(SYSTEM_OVERVIEW_KEY, intervalMs);
  return useQuery({
    queryKey: SYSTEM_OVERVIEW_KEY,
    queryFn: () => nativeCommands.getSystemOverview(),
    ...NO_OTHER_REFRESH,
  });
}

/** The adapters worth showing, in the listing's order. */
export function useGpusInfo(intervalMs = DEFAULT_POLL_MS) {
  useSharedPoll(GPUS_INFO_KEY, intervalMs);
  return useQuery({
    queryKey: GPUS_INFO_KEY,
    queryFn: async () => shownGpus(await nativeCommands.getGpusInfo()),
    ...NO_OTHER_REFRESH,
  });
}

/** Adapters with memory and not named "UHD", the first of each name. */
export function shownGpus(gpus: readonly GpuInfo[]): GpuInfo[] {
  const kept = gpus.filter((gpu) => gpu.total_memory > 0 && !gpu.name.includes("UHD"));
  return kept.filter((gpu, index) => kept.findIndex((other) => other.name === gpu.name) === index);
}
