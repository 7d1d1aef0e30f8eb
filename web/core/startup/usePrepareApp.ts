// Runs the preparation once when the layout mounts, behind the splash page. A failed preparation
// runs again with the query cache's back-off and when the network comes back.
import { useQuery } from "@tanstack/react-query";
import { useCallback, useRef, useState } from "react";
import { getErrorMessage } from "../http/error-message.ts";
import { useGetAppConfig, useGetMemberInfo, useRegisterDevice } from "../http/start-up-calls.ts";
import { prepareApp } from "./prepare-app.ts";

/** Stands for a failed preparation in the query cache, so that the cache runs it again. */
class PreparationFailed extends Error {}

export function usePrepareApp() {
  const [isLoading, setIsLoading] = useState(true);
  const [hasError, setHasError] = useState(false);
  // Set while a run is going on or after one succeeded; a call then does nothing.
  const started = useRef(false);
  const { mutateAsync: registerDevice } = useRegisterDevice();
  const { mutateAsync: getAppConfig } = useGetAppConfig();
  const { mutateAsync: getMemberInfo } = useGetMemberInfo();

  const prepare = useCallback(async (): Promise<boolean | undefined> => {
    if (started.current) return undefined;
    started.current = true;
    try {
      await prepareApp({
        registerDevice: () => registerDevice(),
        getAppConfig: () => getAppConfig(),
        getMemberInfo: () => getMemberInfo(),
      });
      setHasError(false);
      setIsLoading(false);
      return true;
    } catch (error) {
      console.error("error", error instanceof Error ? error.message : getErrorMessage(error));
      started.current = false;
      setHasError(true);
      setIsLoading(false);
      return false;
    }
  }, [registerDevice, getAppConfig, getMemberInfo]);

  useQuery({
    queryKey: ["prepareApp"],
    queryFn: async () => {
      const result = await prepare();
      if (result === false) throw new PreparationFailed();
      return result ?? true;
    },
    refetchOnMount: false,
    refetchOnWindowFocus: false,
    refetchOnReconnect: hasError,
    refetchInterval: false,
    refetchIntervalInBackground: false,
  });

  return { prepare, hasError, isLoading };
}
