// The language chooser: a pending choice (the current language until an entry's mark is clicked)
// that "OK" makes current. Closing without "OK" keeps the language and the pending choice.
import { useEffect, useState } from "react";
import { useTranslation } from "react-i18next";
import { changeLanguage } from "../../core/i18n/i18n.ts";
import { flagOf, supportedLanguages } from "../../core/i18n/languages.ts";
import { languagePopupRef, type OpenClosePopup } from "../../core/popups/app-popups.ts";
import { DialogFrame } from "../shared/DialogFrame.tsx";
import "./popups.css";

export function LanguagePopup() {
  const { t, i18n } = useTranslation();
  const [isOpen, setIsOpen] = useState(false);
  const [pending, setPending] = useState(i18n.language);

  // eslint-disable-next-line react-hooks/set-state-in-effect -- the pending choice follows a language changed elsewhere
  useEffect(() => setPending(i18n.language), [i18n.language]);

  useEffect(() => {
    const handle: OpenClosePopup = { open: () => setIsOpen(true), close: () => setIsOpen(false) };
    languagePopupRef.current = handle;
    return () => {
      if (languagePopupRef.current === handle) languagePopupRef.current = null;
    };
  }, []);

  if (!isOpen) return null;
  const choose = () => {
    setIsOpen(false);
    changeLanguage(pending).catch((error: unknown) => console.error("error", error));
  };
  return (
    <DialogFrame className="popup-panel language-popup" title={t("language")} onClose={() => setIsOpen(false)}>
      <ul className="language-popup__list" role="radiogroup" aria-label={t("language")}>
        {supportedLanguages.map((language) => (
          <li key={language.code} className="language-popup__entry">
            <button
              type="button"
              role="radio"
              className="language-popup__mark"
              aria-checked={language.code === pending}
              aria-label={language.name}
              onClick={() => setPending(language.code)}
            />
            <img className="language-popup__flag" src={flagOf(language.code)} alt="" />
            <span>{language.name}</span>
          </li>
        ))}
      </ul>
      <button type="button" className="popup-button popup-button--primary" onClick={choose}>
        {t("language.button.ok")}
      </button>
    </DialogFrame>
  );
}
