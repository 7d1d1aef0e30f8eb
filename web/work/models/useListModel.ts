// The model-list query under "list-model": a refresh when the first user mounts without data,
// then every 5 minutes per mounted user while the page is visible; failed refreshes are retried
// without end.
import { useQuery, type QueryClient } from "@tanstack/react-query";
import { nativeCommands } from "../../core/bridge/native-commands.ts";
import { queryClient } from "../../core/store/query-client.ts";
import { fetchModelCatalogue } from "./model-catalogue.ts";
import { createModelListRefresh } from "./model-list-refresh.ts";
import { useModelStore } from "./model-store.ts";

export const MODEL_LIST_KEY = ["list-model"] as const;
export const MODEL_LIST_INTERVAL_MS = 300_000;

/** The wait before retry `failures` (0 at the first retry): 500 ms more each time, at most 10 s. */
export const modelListRetryDelay = (failures: number) => Math.min(500 + 500 * failures, 10_000);

export const refreshModelList = createModelListRefresh({
  fetchCatalogue: () => fetchModelCatalogue(),
  listImages: nativeCommands.docker.listImages,
  store: useModelStore,
});

export const modelListQuery = {
  queryKey: MODEL_LIST_KEY,
  queryFn: refreshModelList,
  refetchInterval: MODEL_LIST_INTERVAL_MS,
  refetchIntervalInBackground: false,
  refetchOnWindowFocus: false,
  refetchOnReconnect: false,
  refetchOnMount: false,
  retry: true,
  retryDelay: modelListRetryDelay,
} as const;

export function useListModel() {
  return useQuery(modelListQuery);
}

/** Starts a refresh of the model list now, without waiting for it. */
export function startModelListRefresh(client: QueryClient = queryClient): void {
  void client.refetchQueries({ queryKey: MODEL_LIST_KEY, exact: true });
}
