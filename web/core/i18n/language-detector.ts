// Chooses the language of a run: the stored choice when it is one of the page's codes, else the
// first exact match among the web view's other language sources, else English. The resolved code
// is written back as the stored choice.
import type { LanguageDetectorModule } from "i18next";
import { FALLBACK_LANGUAGE, isSupportedLanguage } from "./languages.ts";

/** The local-storage entry that keeps the chosen language. */
export const LANGUAGE_STORAGE_KEY = "language";

/** The cookie that would name a language (the page never sets one). */
const LANGUAGE_COOKIE = "language";

/** What detection reads of the window; tests hand in their own. */
export interface DetectionWindow {
  localStorage?: Pick<Storage, "getItem" | "setItem">;
  navigator?: { languages?: readonly string[]; language?: string; userLanguage?: string };
  document?: { documentElement?: { lang?: string } | null; cookie?: string };
  location?: { pathname?: string; hostname?: string };
}

export class CustomLanguageDetector implements LanguageDetectorModule {
  readonly type = "languageDetector";

  constructor(private readonly source: () => DetectionWindow | undefined = browserWindow) {}

  init(): void {}

  /** The stored choice, else the first candidate that is one of the codes exactly, else English. */
  detect(): string {
    const stored = this.storedLanguage();
    if (isSupportedLanguage(stored)) return stored;
    return this.candidates().find(isSupportedLanguage) ?? FALLBACK_LANGUAGE;
  }

  cacheUserLanguage(code: string): void {
    try {
      this.source()?.localStorage?.setItem(LANGUAGE_STORAGE_KEY, code);
    } catch {
      // Storage refused: the choice lasts for this run only.
    }
  }

  /** The candidates of the detection sources, in their order. */
  private candidates(): (string | undefined)[] {
    const view = this.source();
    const nav = view?.navigator;
    return [
      this.storedLanguage(),
      ...(nav?.languages ?? []),
      nav?.userLanguage,
      nav?.language,
      view?.document?.documentElement?.lang,
      cookieValue(view?.document?.cookie, LANGUAGE_COOKIE),
      view?.location?.pathname?.split("/")[1],
      view?.location?.hostname?.split(".")[0],
    ];
  }

  private storedLanguage(): string | undefined {
    try {
      return this.source()?.localStorage?.getItem(LANGUAGE_STORAGE_KEY) ?? undefined;
    } catch {
      return undefined;
    }
  }
}

function browserWindow(): DetectionWindow | undefined {
  return typeof window === "undefined" ? undefined : (window as DetectionWindow);
}

function cookieValue(cookies: string | undefined, name: string): string | undefined {
  for (const part of (cookies ?? "").split(";")) {
    const [key, ...value] = part.trim().split("=");
    if (key !== name) continue;
    try {
      return decodeURIComponent(value.join("="));
    } catch {
      return undefined;
    }
  }
  return undefined;
}

export const customLanguageDetector = new CustomLanguageDetector();
