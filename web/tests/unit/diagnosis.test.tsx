import { act, useState } from "react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import {
  diagnose,
  dockerInstallGuide,
  type DiagnosisFacts,
  type DiagnosisView,
} from "../../pages/diagnosis/diagnosis.ts";
import { ErrorDiagnosis } from "../../pages/diagnosis/ErrorDiagnosis.tsx";
import { MainPageContextProvider, type DockerStatus } from "../../pages/main/main-page-context.tsx";
import type { BridgeShim } from "../support/bridge-shim.ts";
import { deferred, settle } from "../support/deferred.ts";
import { preparePage } from "../support/page-fixture.ts";
import { click, renderView, unmountViews } from "../support/render-view.tsx";

describe("the diagnosis table", () => {
  const facts = (fields: Partial<DiagnosisFacts>): DiagnosisFacts => ({
    online: true,
    dockerInstalled: true,
    dockerStatus: "ready",
    starting: false,
    ...fields,
  });

  it.each<[string, Partial<DiagnosisFacts>, Partial<DiagnosisView>]>([
    ["all well", {}, { problem: false, busy: false, engineAction: "check" }],
    ["offline", { online: false }, { problem: true, online: false, engineAction: "check" }],
    [
      "not installed, engine down",
      { dockerInstalled: false, dockerStatus: "error" },
      { problem: true, engineAction: "start", startDisabled: true },
    ],
    [
      "installed, engine down",
      { dockerStatus: "error" },
      { problem: true, engineAction: "start", startDisabled: false },
    ],
    ["before the first ping", { dockerStatus: "loading" }, { problem: true, busy: true, engineAction: "spinner" }],
    ["starting", { dockerStatus: "error", starting: true }, { problem: true, busy: true, engineAction: "spinner" }],
    ["not installed but the engine answers", { dockerInstalled: false }, { problem: true, engineAction: "check" }],
  ])("%s", (_, given, view) => {
    expect(diagnose(facts(given))).toMatchObject(view);
  });

  it.each<[string, string | undefined]>([
    ["windows", "https://docs.docker.com/desktop/setup/install/windows-install/"],
    ["macos", "https://docs.docker.com/desktop/setup/install/mac-install/"],
    ["linux", "https://docs.docker.com/desktop/setup/install/linux-install/"],
    ["freebsd", undefined],
    ["constructor", undefined],
  ])("the install guide on %s", (platform, guide) => {
    expect(dockerInstallGuide(platform)).toBe(guide);
  });
});

describe("the diagnosis on the page", () => {
  let shim: BridgeShim;
  let installed: boolean;
  let setStatus: (status: DockerStatus) => void = () => {};

  function WithStatus({ initial }: { initial: DockerStatus }) {
    const [status, set] = useState(initial);
    setStatus = set;
    return (
      <MainPageContextProvider dockerStatus={status} cloudComputingStatus="connected">
        <ErrorDiagnosis />
      </MainPageContextProvider>
    );
  }

  /** Lets the bridge's answers arrive, with the real clock or the fake one. */
  const flush = () =>
    act(async () => {
      if (vi.isFakeTimers()) await vi.advanceTimersByTimeAsync(0);
      else await settle();
    });
  const show = async (initial: DockerStatus) => {
    const view = await renderView(<WithStatus initial={initial} />);
    await flush();
    return view;
  };
  const floating = () => document.querySelector(".diagnosis-button");
  const row = (id: string) => document.querySelector(`[data-testid="diagnosis-${id}"]`);
  const startButton = () => document.querySelector<HTMLButtonElement>(".diagnosis__start");
  const changeStatus = async (status: DockerStatus) => {
    await act(async () => setStatus(status));
    await flush();
  };
  const advance = (ms: number) =>
    act(async () => {
      await vi.advanceTimersByTimeAsync(ms);
    });

  beforeEach(async () => {
    installed = true;
    shim = await preparePage({
      commands: {
        docker_is_docker_desktop_installed: () => installed,
        docker_config_and_start: () => null,
        "plugin:opener|open_url": () => null,
      },
    });
  });
  afterEach(() => {
    unmountViews();
    vi.useRealTimers();
    vi.restoreAllMocks();
  });

  it("offline at start shows the button and the row; going online hides the button, the dialog stays", async () => {
    const onLine = vi.spyOn(navigator, "onLine", "get").mockReturnValue(false);
    await show("ready");
    await click(floating());
    expect(row("internet")!.textContent).toBe("Internet not reachable");
    expect(document.querySelector(".diagnosis__summary")!.textContent).toBe(
      "Please fix the problems above to continue using Kelu AI.",
    );
    onLine.mockReturnValue(true);
    await act(async () => window.dispatchEvent(new Event("online")));
    expect(floating()).toBeNull();
    expect(row("internet")!.textContent).toBe("Internet reachable");
    expect(row("engine")!.textContent).toBe("Docker is running");
    expect(document.querySelector(".diagnosis__summary")!.textContent).toBe("Your system is ready to use Kelu AI.");
  });

  it("without Docker: Install Docker opens the platform's guide and Start Docker is disabled", async () => {
    installed = false;
    await show("error");
    await click(floating());
    expect(row("installed")!.textContent).toBe("Docker is not installedInstall Docker");
    expect(row("engine")!.textContent).toBe("Docker is not startedStart Docker");
    expect(startButton()!.disabled).toBe(true);
    await click(row("installed")!.querySelector("button"));
    await flush();
    expect(shim.callsOf("plugin:opener|open_url").map((call) => call.args)).toEqual([
      { url: "https://docs.docker.com/desktop/setup/install/linux-install/" },
    ]);
  });

  it("asks about the installation at once, every 10 s, and anew when the engine's status changes", async () => {
    vi.useFakeTimers({ toFake: ["setInterval", "clearInterval", "setTimeout", "clearTimeout"] });
    await show("loading");
    const asked = () => shim.callsOf("docker_is_docker_desktop_installed").length;
    expect(asked()).toBe(1);
    await advance(9_999);
    expect(asked()).toBe(1);
    await advance(1);
    expect(asked()).toBe(2);
    await advance(4_000);
    await changeStatus("error");
    expect(asked()).toBe(3);
    await advance(9_999);
    expect(asked()).toBe(3);
    await advance(1);
    expect(asked()).toBe(4);
  });

  it("Start Docker spins until 5 s after the command returns, then offers the button again", async () => {
    vi.useFakeTimers({ toFake: ["setInterval", "clearInterval", "setTimeout", "clearTimeout"] });
    const started = deferred<null>();
    shim = await preparePage({
      commands: {
        docker_is_docker_desktop_installed: () => true,
        docker_config_and_start: () => started.promise,
      },
    });
    await show("error");
    await click(floating());
    await click(startButton());
    expect(shim.callsOf("docker_config_and_start")).toHaveLength(1);
    expect(startButton()).toBeNull();
    await advance(20_000);
    expect(startButton()).toBeNull();
    await act(async () => started.reject("Docker Desktop could not be started"));
    await flush();
    await advance(4_999);
    expect(startButton()).toBeNull();
    await advance(1);
    expect(startButton()!.disabled).toBe(false);
    expect(document.querySelector(".diagnosis")!.textContent).not.toContain("could not");
  });

  it("the engine becoming ready while starting ends the spinner at once with the check", async () => {
    vi.useFakeTimers({ toFake: ["setInterval", "clearInterval", "setTimeout", "clearTimeout"] });
    await show("error");
    await click(floating());
    await click(startButton());
    await flush();
    expect(row("engine")!.querySelector('[role="progressbar"]')).not.toBeNull();
    await changeStatus("ready");
    expect(row("engine")!.querySelector('[role="progressbar"]')).toBeNull();
    expect(row("engine")!.querySelector(".diagnosis__check")).not.toBeNull();
    expect(floating()).toBeNull();
  });

  it("Escape closes the dialog", async () => {
    await show("error");
    await click(floating());
    await act(async () => document.dispatchEvent(new KeyboardEvent("keydown", { key: "Escape" })));
    expect(document.querySelector(".diagnosis")).toBeNull();
  });
});
