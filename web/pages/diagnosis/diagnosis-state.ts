// The diagnosis's live facts: the browser's online flag, the Docker installation asked of the
// native side, and the start of Docker from the dialog.
import { useCallback, useEffect, useRef, useState } from "react";
import { nativeCommands } from "../../core/bridge/native-commands.ts";
import type { DockerStatus } from "../../work/loop/docker-status.ts";
import { INSTALLED_CHECK_MS, START_SETTLE_MS } from "./diagnosis.ts";

export function useOnline(): boolean {
  const [online, setOnline] = useState(() => navigator.onLine);
  useEffect(() => {
    const goOnline = () => setOnline(true);
    const goOffline = () => setOnline(false);
    window.addEventListener("online", goOnline);
    window.addEventListener("offline", goOffline);
    return () => {
      window.removeEventListener("online", goOnline);
      window.removeEventListener("offline", goOffline);
    };
  }, []);
  return online;
}

/**
 * Asks at once and every 10 s; the schedule starts over whenever the engine's status changes.
 * False until the first answer; an answer that arrives after its schedule ended is dropped.
 */
export function useDockerInstalled(dockerStatus: DockerStatus): boolean {
  const [installed, setInstalled] = useState(false);
  useEffect(() => {
    let current = true;
    const check = () => {
      nativeCommands.docker.isInstalled().then(
        (answer) => {
          if (current) setInstalled(answer === true);
        },
        (error: unknown) => console.error("Error checking docker installation", error),
      );
    };
    check();
    const timer = setInterval(check, INSTALLED_CHECK_MS);
    return () => {
      current = false;
      clearInterval(timer);
    };
  }, [dockerStatus]);
  return installed;
}

/**
 * The start of Docker: starting from the press until 5 s after the command has returned, or
 * until the engine is ready, whichever comes first. A failure shows nothing.
 */
export function useDockerStart(dockerStatus: DockerStatus): { starting: boolean; start(): void } {
  const [starting, setStarting] = useState(false);
  const attempt = useRef(0);
  const timer = useRef<ReturnType<typeof setTimeout> | undefined>(undefined);

  useEffect(() => {
    if (starting && dockerStatus === "ready") {
      attempt.current += 1;
      // eslint-disable-next-line react-hooks/set-state-in-effect -- a start ends when the engine's status, which comes from outside, turns ready
      setStarting(false);
    }
  }, [starting, dockerStatus]);

  useEffect(
    () => () => {
      attempt.current += 1;
      clearTimeout(timer.current);
    },
    [],
  );

  const start = useCallback(() => {
    const mine = ++attempt.current;
    setStarting(true);
    const settle = () => {
      if (mine !== attempt.current) return;
      timer.current = setTimeout(() => {
        if (mine === attempt.current) setStarting(false);
      }, START_SETTLE_MS);
    };
    nativeCommands.docker.configAndStart().then(settle, settle);
  }, []);

  return { starting, start };
}
