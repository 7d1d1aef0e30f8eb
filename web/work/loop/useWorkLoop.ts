// The work loop of the main page: keeps Docker's status, asks once to configure and start
// Docker, removes leftover job containers whenever Docker turns ready, connects the job channel
// and runs the polling source only while work is possible, and installs the page callback
// `handleDockerLogs` that carries the native side's lines into the job log and the current job.
// Work is possible while auto-run is on, Docker answers, the model list has loaded and no update
// waits to be installed. Queued orders start the page's job consumer.
import { useEffect, useLayoutEffect, useMemo, useRef, useState } from "react";
import { nativeCommands } from "../../core/bridge/native-commands.ts";
import { useAppStore } from "../../core/store/app-store.ts";
// Binds the page's job consumer to the job store, for the whole life of the page.
import "../jobs/page-job-consumer.ts";
import { useJobStore } from "../jobs/job-store.ts";
import { useStartAIJob } from "../jobs/start-ai-job.ts";
import { installedModelTypes } from "../models/model-list.ts";
import { useModelStore } from "../models/model-store.ts";
import { useListModel } from "../models/useListModel.ts";
import { handleDockerLogs } from "./container-log.ts";
import { isDefaultModelUsable } from "./default-model.ts";
import { DOCKER_STATUS_LINES, startDockerPing, type DockerStatus, type IntervalClock } from "./docker-status.ts";
import {
  announceModels,
  connectJobChannel,
  createJobChannel,
  modelListText,
  type ChannelStatus,
} from "./job-channel.ts";
import { removeLeftoversWhenIdle } from "./leftover-containers.ts";
import type { MainPageContextValue } from "./MainPageContext.tsx";
import { createPollingSource } from "./polling-source.ts";

declare global {
  interface Window {
    handleDockerLogs?: (line: unknown) => void;
  }
}

const pageClock: IntervalClock = {
  setInterval: (tick, ms) => globalThis.setInterval(tick, ms),
  clearInterval: (handle) => globalThis.clearInterval(handle as ReturnType<typeof setInterval>),
};

export function useWorkLoop(): MainPageContextValue {
  const [dockerStatus, setDockerStatus] = useState<DockerStatus>("loading");
  const [cloudComputingStatus, setCloudComputingStatus] = useState<ChannelStatus>("disconnected");
  const configurationAsked = useRef(false);

  const device = useAppStore((state) => state.device);
  const deviceInfo = useAppStore((state) => state.deviceInfo);
  const appVersion = useAppStore((state) => state.appVersion);
  const updateWaiting = useAppStore((state) => state.hasPendingUpdateInstall !== null);
  const isAutoRunningEnabled = useJobStore((state) => state.isAutoRunningEnabled);
  const pendingJobs = useJobStore((state) => state.pendingJobs);
  const allModels = useModelStore((state) => state.allModels);
  const modelListLoaded = useListModel().isSuccess;

  const channel = useMemo(() => createJobChannel({ device, deviceInfo, appVersion }), [device, deviceInfo, appVersion]);
  const canWork = isAutoRunningEnabled && dockerStatus === "ready" && modelListLoaded && !updateWaiting;
  const announcedList = useMemo(() => modelListText(installedModelTypes(allModels, true)), [allModels]);
  const defaultModelUsable = useMemo(() => isDefaultModelUsable(allModels), [allModels]);

  const startJob = useStartAIJob();
  const [polling] = useState(() => createPollingSource({ startAIJob: startJob, jobs: useJobStore, clock: pageClock }));

  useLayoutEffect(() => {
    window.handleDockerLogs = (line) => {
      try {
        handleDockerLogs(line, useJobStore);
      } catch (error) {
        console.error("Error handling a Docker line", error);
      }
    };
    return () => {
      delete window.handleDockerLogs;
    };
  }, []);

  useEffect(() => {
    if (configurationAsked.current) return;
    configurationAsked.current = true;
    nativeCommands.docker.configAndStart().catch(() => {});
  }, []);

  useEffect(
    () =>
      canWork
        ? connectJobChannel(channel.socket, { jobs: useJobStore, setStatus: setCloudComputingStatus })
        : undefined,
    [channel, canWork],
  );

  useEffect(() => {
    if (cloudComputingStatus === "connected") announceModels(channel.socket, announcedList, useJobStore);
  }, [channel, cloudComputingStatus, announcedList]);

  useEffect(() => {
    useJobStore.getState().addLog(DOCKER_STATUS_LINES[dockerStatus]);
    if (dockerStatus !== "ready") return undefined;
    return removeLeftoversWhenIdle(useJobStore, () => {
      nativeCommands.docker.removeAllZorvaneContainers().catch(() => {});
    });
  }, [dockerStatus]);

  useEffect(() => {
    if (!updateWaiting) return;
    useJobStore.getState().addLog({
      message: "[WS] Disconnecting socket, stop receiving new orders to prepare for update",
      level: "info",
    });
  }, [updateWaiting]);

  useEffect(() => {
    polling.restart({ canWork, defaultModelUsable });
    return () => polling.stop();
  }, [polling, canWork, pendingJobs, defaultModelUsable]);

  useEffect(
    () => startDockerPing({ ping: nativeCommands.docker.ping, onStatus: setDockerStatus, clock: pageClock }),
    [],
  );

  return { dockerStatus, cloudComputingStatus };
}
