// The languages of the page, in the order of the language chooser.

export interface SupportedLanguage {
  code: string;
  name: string;
}

export const supportedLanguages: readonly SupportedLanguage[] = [
  { code: "id-ID", name: "Bahasa Indonesia" },
  { code: "de-DE", name: "Deutsch (German)" },
  { code: "en-US", name: "English" },
  { code: "es-ES", name: "Español (Spanish)" },
  { code: "fr-FR", name: "Français (French)" },
  { code: "it-IT", name: "Italiano (Italian)" },
  { code: "nl-NL", name: "Nederlands (Dutch)" },
  { code: "pl-PL", name: "Polski (Polish)" },
  { code: "pt-PT", name: "Português (Portuguese)" },
  { code: "sv-SE", name: "Svenska (Swedish)" },
  { code: "vi-VN", name: "Tiếng Việt (Vietnamese)" },
  { code: "tr-TR", name: "Türkçe (Turkish)" },
  { code: "el-GR", name: "Ελληνικά (Greek)" },
  { code: "ru-RU", name: "Русский (Russian)" },
  { code: "ar-SA", name: "العربية (Arabic)" },
  { code: "hi-IN", name: "हिन्दी (Hindi)" },
  { code: "th-TH", name: "ไทย (Thai)" },
  { code: "ko-KR", name: "한국어 (Korean)" },
  { code: "ja-JP", name: "日本語 (Japanese)" },
  { code: "zh-CN", name: "简体中文 (Simplified Chinese)" },
  { code: "zh-TW", name: "繁體中文 (Traditional Chinese)" },
];

export const FALLBACK_LANGUAGE = "en-US";

export const LANGUAGE_CODES: readonly string[] = supportedLanguages.map((language) => language.code);

/** Whether `code` is exactly one of the page's language codes (case and region included). */
export function isSupportedLanguage(code: unknown): code is string {
  return typeof code === "string" && LANGUAGE_CODES.includes(code);
}

/** The flag picture of a language code. */
export function flagOf(code: string): string {
  return `/assets/images/flags/${code}.svg`;
}
