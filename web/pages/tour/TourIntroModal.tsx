// The tour's intro: a dialog that cannot be dismissed; only "Get Started" closes it.
import { useTranslation } from "react-i18next";
import { modelsIllustration, tourPopupBackground } from "../shared/page-images.ts";
import "./tour.css";

export interface TourIntroModalProps {
  isOpen: boolean;
  handleActiveTour(): void;
}

export function TourIntroModal({ isOpen, handleActiveTour }: TourIntroModalProps) {
  const { t } = useTranslation();
  if (!isOpen) return null;
  return (
    <div className="tour-intro__backdrop" role="presentation">
      <div
        className="tour-intro"
        role="dialog"
        aria-modal="true"
        aria-label={t("tour.label.welcome_to_kelu_ai_pc")}
        style={{ backgroundImage: `url("${tourPopupBackground}")` }}
      >
        <div className="tour-intro__text">
          <span className="tour-intro__ready">{t("tour.label.ready_to_start")}</span>
          <h2 className="tour-intro__title">{t("tour.label.welcome_to_kelu_ai_pc")}</h2>
          <p className="tour-intro__description">{t("tour.label.welcome_to_kelu_ai_pc_description")}</p>
          <button type="button" className="tour-intro__start" onClick={handleActiveTour}>
            {t("tour.label.get_started")}
          </button>
        </div>
        <div className="tour-intro__picture">
          <img src={modelsIllustration} alt="" />
        </div>
      </div>
    </div>
  );
}
