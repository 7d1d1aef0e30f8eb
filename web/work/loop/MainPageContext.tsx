// The work loop's two statuses, as the views below the main page read them.
import { createContext, useContext, useMemo, type ReactNode } from "react";
import type { DockerStatus } from "./docker-status.ts";
import type { ChannelStatus } from "./job-channel.ts";

export interface MainPageContextValue {
  dockerStatus: DockerStatus;
  /** The work loop publishes a ChannelStatus; the views also understand "loading". */
  cloudComputingStatus: ChannelStatus | "loading";
}

const MainPageContext = createContext<MainPageContextValue | undefined>(undefined);

export function MainPageContextProvider({
  dockerStatus,
  cloudComputingStatus,
  children,
}: MainPageContextValue & { children?: ReactNode }) {
  const value = useMemo(() => ({ dockerStatus, cloudComputingStatus }), [dockerStatus, cloudComputingStatus]);
  return <MainPageContext.Provider value={value}>{children}</MainPageContext.Provider>;
}

export function useMainPageContext(): MainPageContextValue {
  const value = useContext(MainPageContext);
  if (value === undefined) throw new Error("useMainPageContext must be used within a MainPageContextProvider");
  return value;
}
