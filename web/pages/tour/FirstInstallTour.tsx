// The first-run tour: an intro offered once per storage to a user who has not installed the
// default model, then a highlight of the sidebar's Models entry and of the default model's
// install button. Skipped or completed, it ends for good; nothing of it is stored.
import { useEffect, useMemo, useRef, useState } from "react";
import { useTranslation } from "react-i18next";
import { useLocation } from "react-router-dom";
import { useAppStore } from "../../core/store/app-store.ts";
import { useListModel } from "../../work/models/useListModel.ts";
import { HighlightTour } from "./HighlightTour.tsx";
import { TourIntroModal } from "./TourIntroModal.tsx";
import { currentStepIndex, introAction, TOUR_INTRO_KEY, tourSteps } from "./tour-rules.ts";
import "./tour.css";

const START_AFTER_INTRO_MS = 500;

export function FirstInstallTour() {
  const { t, i18n } = useTranslation();
  const { pathname } = useLocation();
  const { data: catalogue } = useListModel();
  // Without a self-update service (a packaged install) no check ever runs: no update counts as known.
  const noUpdate = useAppStore((state) => state.hasUpdate === false || state.isMSIX);
  const [isIntroOpen, setIsIntroOpen] = useState(false);
  const [isActive, setIsActive] = useState(false);
  const startTimer = useRef<ReturnType<typeof setTimeout> | undefined>(undefined);

  useEffect(() => {
    const action = introAction({ noUpdate, catalogue, introShownAt: localStorage.getItem(TOUR_INTRO_KEY) });
    if (action === "none") return;
    localStorage.setItem(TOUR_INTRO_KEY, new Date().toLocaleString());
    // eslint-disable-next-line react-hooks/set-state-in-effect -- the intro opens on the decision that also marks the storage, once the catalogue has arrived
    if (action === "open") setIsIntroOpen(true);
  }, [noUpdate, catalogue]);

  useEffect(() => () => clearTimeout(startTimer.current), []);

  // eslint-disable-next-line react-hooks/exhaustive-deps -- the steps' texts are made again when the language changes
  const steps = useMemo(() => tourSteps(pathname, t), [pathname, t, i18n.language]);

  const startTour = () => {
    setIsIntroOpen(false);
    startTimer.current = setTimeout(() => setIsActive(true), START_AFTER_INTRO_MS);
  };
  const endTour = () => setIsActive(false);

  return (
    <>
      <TourIntroModal isOpen={isIntroOpen} handleActiveTour={startTour} />
      <HighlightTour steps={steps} isActive={isActive} currentStep={currentStepIndex(steps)} onTourEnd={endTour} />
      {isActive ? (
        <button type="button" className="tour-skip" onClick={endTour}>
          {t("tour.label.skip")}
        </button>
      ) : null}
    </>
  );
}
