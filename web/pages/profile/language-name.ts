// The name the profile popup shows for the current language.
import { supportedLanguages } from "../../core/i18n/languages.ts";

/** The language's name without its first parenthesised part; "English" for a language not listed. */
export function shownLanguageName(code: string): string {
  const language = supportedLanguages.find((entry) => entry.code === code);
  if (language === undefined) return "English";
  return language.name.replace(/\s*\([^)]*\)/, "").trim();
}
