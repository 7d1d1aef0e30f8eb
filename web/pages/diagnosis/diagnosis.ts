// What the diagnosis shows for the three preconditions of work that the user can fix: the
// internet, a Docker installation and a running engine.
import type { DockerStatus } from "../../work/loop/docker-status.ts";

export interface DiagnosisFacts {
  online: boolean;
  dockerInstalled: boolean;
  dockerStatus: DockerStatus;
  /** A start of Docker was asked for and has not settled yet. */
  starting: boolean;
}

export interface DiagnosisView {
  problem: boolean;
  busy: boolean;
  online: boolean;
  dockerInstalled: boolean;
  dockerRunning: boolean;
  /** What the engine row shows at its right. */
  engineAction: "spinner" | "check" | "start";
  startDisabled: boolean;
}

export function diagnose({ online, dockerInstalled, dockerStatus, starting }: DiagnosisFacts): DiagnosisView {
  const busy = starting || dockerStatus === "loading";
  const dockerRunning = dockerStatus === "ready";
  return {
    problem: !online || !dockerInstalled || !dockerRunning,
    busy,
    online,
    dockerInstalled,
    dockerRunning,
    engineAction: busy ? "spinner" : dockerRunning ? "check" : "start",
    startDisabled: busy || !dockerInstalled,
  };
}

const DOCKER_DOCS = "https://docs.docker.com";

const INSTALL_GUIDES: Record<string, string> = {
  windows: "/desktop/setup/install/windows-install/",
  macos: "/desktop/setup/install/mac-install/",
  linux: "/desktop/setup/install/linux-install/",
};

/** Docker's installation guide for the platform; undefined on any other platform. */
export function dockerInstallGuide(platform: string): string | undefined {
  const path = Object.hasOwn(INSTALL_GUIDES, platform) ? INSTALL_GUIDES[platform] : undefined;
  return path === undefined ? undefined : `${DOCKER_DOCS}${path}`;
}

/** How long the start button stays a spinner after the start command has returned. */
export const START_SETTLE_MS = 5000;

/** How often the installation is checked while the diagnosis is mounted. */
export const INSTALLED_CHECK_MS = 10_000;
