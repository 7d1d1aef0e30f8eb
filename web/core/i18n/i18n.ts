// The page's translation instance. Tables are part of the bundle and ready before the first render.
import i18next from "i18next";
import { initReactI18next } from "react-i18next";
import { enUS } from "./en-US.ts";

export const FALLBACK_LANGUAGE = "en-US";

export const i18n = i18next.createInstance();

void i18n.use(initReactI18next).init({
  resources: { "en-US": { translation: enUS } },
  lng: FALLBACK_LANGUAGE,
  fallbackLng: FALLBACK_LANGUAGE,
  defaultNS: "translation",
  // Keys are whole dotted names; a one-part key may sit beside longer keys starting with it.
  keySeparator: false,
  nsSeparator: false,
  interpolation: { escapeValue: false },
  initAsync: false,
});

/** The current language code, sent as `lang`. */
export function currentLanguage(): string {
  return i18n.language;
}
