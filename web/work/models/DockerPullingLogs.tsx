// Installs the page-global `handleDockerPullingLogs` that the native pull calls with each
// progress record, from before the first paint until the component unmounts. Draws nothing.
import { useLayoutEffect } from "react";
import { handlePullProgress } from "./pull-progress.ts";
import { useModelStore } from "./model-store.ts";

declare global {
  interface Window {
    handleDockerPullingLogs?: (value: unknown) => void;
  }
}

export function DockerPullingLogs(): null {
  useLayoutEffect(() => {
    window.handleDockerPullingLogs = (value) => handlePullProgress(value, useModelStore.getState().updateDownloadInfo);
    return () => {
      delete window.handleDockerPullingLogs;
    };
  }, []);
  return null;
}
