// The statuses that the main shell's work loop publishes to the views below it.
import { createContext, useContext, useMemo, type ReactNode } from "react";

export type DockerStatus = "loading" | "ready" | "error";
export type CloudComputingStatus = "disconnected" | "connected" | "error" | "loading";

export interface MainPageContextValue {
  dockerStatus: DockerStatus;
  cloudComputingStatus: CloudComputingStatus;
}

/** What the work loop publishes before it has learnt anything. */
export const INITIAL_WORK_STATUS: MainPageContextValue = {
  dockerStatus: "loading",
  cloudComputingStatus: "disconnected",
};

const MainPageContext = createContext<MainPageContextValue | null>(null);

export interface MainPageContextProviderProps extends MainPageContextValue {
  children?: ReactNode;
}

export function MainPageContextProvider({
  dockerStatus,
  cloudComputingStatus,
  children,
}: MainPageContextProviderProps) {
  const value = useMemo(() => ({ dockerStatus, cloudComputingStatus }), [dockerStatus, cloudComputingStatus]);
  return <MainPageContext.Provider value={value}>{children}</MainPageContext.Provider>;
}

export function useMainPageContext(): MainPageContextValue {
  const value = useContext(MainPageContext);
  if (value === null) throw new Error("useMainPageContext must be used within a MainPageContextProvider");
  return value;
}
