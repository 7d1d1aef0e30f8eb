// The update dialog and, while a downloaded update waits for the job queue, the banner. Checks run
// on a schedule that starts again whenever the postponed version, the language or the packaged
// flag changes, and on request through `checkUpdateRef`.
import { useEffect, useState } from "react";
import { useTranslation } from "react-i18next";
import { useStore } from "zustand";
import { useAppStore } from "../../core/store/app-store.ts";
import { DialogFrame } from "../shared/DialogFrame.tsx";
import { WarningIcon } from "../shared/icons.tsx";
import { checkUpdateRef, type CheckUpdateHandle } from "./check-update-ref.ts";
import { SimpleProgressBar } from "./SimpleProgressBar.tsx";
import { pageUpdaterServices } from "./update-services.ts";
import { createUpdater, releaseNotesOf, startUpdateSchedule, type Updater, type UpdaterState } from "./updater.ts";
import "./updates.css";

export function CheckAndDownloadUpdate() {
  const [updater] = useState(() => createUpdater(pageUpdaterServices));
  const { i18n } = useTranslation();
  const language = i18n.language;
  const isMSIX = useAppStore((state) => state.isMSIX);
  const postponedVersion = useStore(updater.state, (state) => state.postponedVersion);

  useEffect(() => {
    const handle: CheckUpdateHandle = { checkForAppUpdates: (manual) => updater.checkForAppUpdates(manual) };
    checkUpdateRef.current = handle;
    return () => {
      if (checkUpdateRef.current === handle) checkUpdateRef.current = null;
    };
  }, [updater]);

  useEffect(() => {
    if (isMSIX) return undefined;
    return startUpdateSchedule(() => void updater.checkForAppUpdates(false));
  }, [updater, postponedVersion, language, isMSIX]);

  useEffect(() => updater.watchPendingInstall(), [updater]);

  return (
    <>
      <UpdateDialog updater={updater} />
      <PendingInstallBanner />
    </>
  );
}

function UpdateDialog({ updater }: { updater: Updater }) {
  const { t } = useTranslation();
  const state = useStore(updater.state);
  const { checking, downloading, installing, offer, dialogOpen } = state;

  if (!dialogOpen) return null;
  const busy = downloading || installing;
  const notes = releaseNotesOf(offer);
  return (
    <DialogFrame
      className="popup-panel update-dialog"
      backdropClassName="update-dialog__backdrop"
      labelledBy="update-dialog-title"
      onClose={() => updater.closeDialog()}
    >
      <h2
        id="update-dialog-title"
        className={offer || checking ? "update-dialog__title" : "update-dialog__title update-dialog__title--centred"}
      >
        {dialogTitle(state, t)}
      </h2>
      {notes ? <div className="update-dialog__notes">{notes}</div> : null}
      {busy ? <SimpleProgressBar current={state.downloaded} total={state.total} /> : null}
      {busy ? null : (
        <div className="update-dialog__buttons">
          {offer ? (
            <button
              type="button"
              className="popup-button popup-button--primary"
              onClick={() => void updater.updateNow()}
            >
              {t("update.label.update_now")}
            </button>
          ) : null}
          {offer ? (
            <button type="button" className="popup-button" onClick={() => updater.later()}>
              {t("update.label.later")}
            </button>
          ) : (
            <button type="button" className="popup-button" onClick={() => updater.closeDialog()}>
              {t("update.label.close")}
            </button>
          )}
        </div>
      )}
    </DialogFrame>
  );
}

function dialogTitle(
  { checking, offer, installing, downloading }: UpdaterState,
  t: (key: string, values?: Record<string, string>) => string,
): string {
  if (checking) return t("update.label.checking_for_updates");
  if (!offer) return t("update.label.you_are_using_the_latest_version");
  if (installing) return t("update.label.update_in_progress");
  if (downloading) return t("update.label.downloading_update");
  return t("update.label.new_version_available", { version: offer.version });
}

function PendingInstallBanner() {
  const { t } = useTranslation();
  const pending = useAppStore((state) => state.hasPendingUpdateInstall);
  if (pending === null) return null;
  return (
    <div className="pending-install-banner" role="status">
      <WarningIcon size={20} />
      <span>{t("window.label.application_will_update_after_complete_all_pending_jobs")}</span>
    </div>
  );
}
