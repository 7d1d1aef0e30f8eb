// The Docker diagnosis: while the internet, the Docker installation or the engine fails, a
// pulsing warning button at the bottom right opens a dialog with a fix for each problem.
import { useState, type ReactNode } from "react";
import { useTranslation } from "react-i18next";
import { shellOpener, shellOs } from "../../core/bridge/shell-services.ts";
import { Loading } from "../../core/views/Loading.tsx";
import { useMainPageContext } from "../main/main-page-context.tsx";
import { DialogFrame } from "../shared/DialogFrame.tsx";
import { CheckCircleIcon, WarningIcon } from "../shared/icons.tsx";
import { diagnose, dockerInstallGuide } from "./diagnosis.ts";
import { useDockerInstalled, useDockerStart, useOnline } from "./diagnosis-state.ts";
import "./diagnosis.css";

export function ErrorDiagnosis() {
  const { t } = useTranslation();
  const { dockerStatus } = useMainPageContext();
  const online = useOnline();
  const dockerInstalled = useDockerInstalled(dockerStatus);
  const { starting, start } = useDockerStart(dockerStatus);
  const [isOpen, setIsOpen] = useState(false);
  const view = diagnose({ online, dockerInstalled, dockerStatus, starting });
  const close = () => setIsOpen(false);

  return (
    <>
      {view.problem ? (
        <button
          type="button"
          className="diagnosis-button"
          aria-label={t("diagnosis.label.error_diagnosis")}
          onClick={() => setIsOpen(true)}
        >
          <WarningIcon size={22} />
        </button>
      ) : null}
      {isOpen ? (
        <DialogFrame
          className="diagnosis"
          backdropClassName="diagnosis__backdrop"
          title={t("diagnosis.label.error_diagnosis")}
          closeClassName="diagnosis__close"
          onClose={close}
        >
          <Row testId="diagnosis-internet" ok={view.online} warnBefore={false}>
            {t(view.online ? "diagnosis.label.internet_reachable" : "diagnosis.label.internet_not_reachable")}
            {view.online ? <Check /> : <WarningIcon />}
          </Row>
          <Row testId="diagnosis-installed" ok={view.dockerInstalled} warnBefore>
            {t(view.dockerInstalled ? "diagnosis.label.docker_installed" : "diagnosis.label.docker_not_installed")}
            {view.dockerInstalled ? (
              <Check />
            ) : (
              <button type="button" className="diagnosis__link" onClick={openInstallGuide}>
                {t("diagnosis.label.docker_not_installed_button")}
              </button>
            )}
          </Row>
          <Row testId="diagnosis-engine" ok={view.dockerRunning} warnBefore>
            {t(view.dockerRunning ? "diagnosis.label.docker_is_running" : "diagnosis.label.docker_not_started")}
            {view.engineAction === "spinner" ? (
              <Loading size={18} />
            ) : view.engineAction === "check" ? (
              <Check />
            ) : (
              <button type="button" className="diagnosis__start" disabled={view.startDisabled} onClick={start}>
                {t("diagnosis.label.docker_not_started_button")}
              </button>
            )}
          </Row>
          <p className={view.problem ? "diagnosis__summary diagnosis__summary--problem" : "diagnosis__summary"}>
            {t(view.problem ? "diagnosis.label.has_problem" : "diagnosis.label.no_problem_found")}
          </p>
        </DialogFrame>
      ) : null}
    </>
  );
}

/** A row: its text (after a warning icon when asked and not ok) and what stands at its right. */
function Row({
  testId,
  ok,
  warnBefore,
  children,
}: {
  testId: string;
  ok: boolean;
  warnBefore: boolean;
  children: [ReactNode, ReactNode];
}) {
  const [text, action] = children;
  return (
    <div className={ok ? "diagnosis__row" : "diagnosis__row diagnosis__row--problem"} data-testid={testId}>
      <span className="diagnosis__text">
        {warnBefore && !ok ? <WarningIcon /> : null}
        <span>{text}</span>
      </span>
      <span className="diagnosis__action">{action}</span>
    </div>
  );
}

function Check() {
  return (
    <span className="diagnosis__check">
      <CheckCircleIcon size={18} />
    </span>
  );
}

function openInstallGuide(): void {
  shellOs.platform().then(
    (platform) => {
      const guide = dockerInstallGuide(platform);
      if (guide !== undefined) void shellOpener.openUrl(guide).catch(() => {});
    },
    () => {},
  );
}
