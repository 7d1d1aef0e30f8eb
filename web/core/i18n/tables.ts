// The translation tables. English, the fallback, comes with the page's first script; every other
// table is a part of the bundle of its own, read the first time its language is chosen.
import enUS from "./tables/en-US.json";

/** A flat map from key to text. */
export type TranslationTable = Record<string, string>;

export const FALLBACK_TABLE: TranslationTable = enUS;

const otherTables = import.meta.glob<TranslationTable>(["./tables/*.json", "!./tables/en-US.json"], {
  import: "default",
});

/** The table of a language code; rejects for a code without one. */
export function loadTable(code: string): Promise<TranslationTable> {
  const load = otherTables[`./tables/${code}.json`];
  return load === undefined ? Promise.reject(new Error(`No translation table for "${code}"`)) : load();
}
