// The statuses that the main shell's work loop publishes to the views below it.
import type { MainPageContextValue } from "../../work/loop/MainPageContext.tsx";

export {
  MainPageContextProvider,
  useMainPageContext,
  type MainPageContextValue,
} from "../../work/loop/MainPageContext.tsx";
export type { DockerStatus } from "../../work/loop/docker-status.ts";
import type { ChannelStatus } from "../../work/loop/job-channel.ts";

/** The job channel's status as the views show it; "loading" before the channel reports. */
export type CloudComputingStatus = ChannelStatus | "loading";

/** What the work loop publishes before it has learnt anything. */
export const INITIAL_WORK_STATUS: MainPageContextValue = {
  dockerStatus: "loading",
  cloudComputingStatus: "disconnected",
};
