// The page's translation instance. English is there from the start; the table of any other
// language is read when that language is chosen, and `i18nReady` holds the start routine until
// the chosen language's table is in.
import i18next, { type BackendModule } from "i18next";
import { initReactI18next } from "react-i18next";
import { customLanguageDetector } from "./language-detector.ts";
import { FALLBACK_LANGUAGE, LANGUAGE_CODES, isSupportedLanguage } from "./languages.ts";
import { FALLBACK_TABLE, loadTable } from "./tables.ts";

/** Hands i18next the table of a language that is not yet in. */
const tableBackend: BackendModule = {
  type: "backend",
  init() {},
  read(language, _namespace, callback) {
    loadTable(language).then(
      (table) => callback(null, table),
      (error: unknown) => callback(error instanceof Error ? error.message : String(error), false),
    );
  },
};

export const i18n = i18next.createInstance();

/** Settles once the chosen language's table is in (at once for English). */
export const i18nReady: Promise<unknown> = i18n
  .use(customLanguageDetector)
  .use(tableBackend)
  .use(initReactI18next)
  .init({
    resources: { [FALLBACK_LANGUAGE]: { translation: FALLBACK_TABLE } },
    partialBundledLanguages: true,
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
