// The page's translation instance. Every table is part of the bundle; the language is chosen and
// the tables are ready before the first render.
import i18next from "i18next";
import { initReactI18next } from "react-i18next";
import { customLanguageDetector } from "./language-detector.ts";
import { FALLBACK_LANGUAGE, LANGUAGE_CODES, isSupportedLanguage } from "./languages.ts";
import { translationTables } from "./tables.ts";

export const i18n = i18next.createInstance();

void i18n
  .use(customLanguageDetector)
  .use(initReactI18next)
  .init({
    resources: Object.fromEntries(
      Object.entries(translationTables).map(([code, table]) => [code, { translation: table }]),
    ),
    fallbackLng: FALLBACK_LANGUAGE,
    supportedLngs: [...LANGUAGE_CODES],
    nonExplicitSupportedLngs: false,
    load: "currentOnly",
    defaultNS: "translation",
    // Keys are whole dotted names; a one-part key may sit beside longer keys starting with it.
    keySeparator: false,
    nsSeparator: false,
    interpolation: { escapeValue: false },
    debug: false,
    initAsync: false,
  });

console.log("i18n.language", i18n.language);
if (!isSupportedLanguage(i18n.language)) {
  void i18n.changeLanguage(FALLBACK_LANGUAGE);
  console.log(`Language changed to ${FALLBACK_LANGUAGE}`);
}

/** The current language code, sent as `lang`. */
export function currentLanguage(): string {
  return i18n.language;
}

/** Makes `code` current everywhere; the detector stores it as the chosen language. */
export function changeLanguage(code: string): Promise<unknown> {
  return i18n.changeLanguage(code);
}
