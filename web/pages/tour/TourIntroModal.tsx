// The tour's intro: a dialog that cannot be dismissed (neither the backdrop nor Escape closes it);
// only "Get Started" does.
import { useTranslation } from "react-i18next";
import { DialogFrame } from "../shared/DialogFrame.tsx";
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
    <DialogFrame
      className="tour-intro"
      backdropClassName="tour-intro__backdrop"
      label={t("tour.label.welcome_to_kelu_ai_pc")}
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
    </DialogFrame>
  );
}
