// How every analytics event's category, action and label are written: in title case, and never
// with what may be an e-mail address.

export const REDACTED_EMAIL = "REDACTED (Potential Email Address)";

/** Connecting words that stay lower case inside a text. */
const SMALL_WORDS = new Set([
  "a",
  "an",
  "and",
  "as",
  "at",
  "but",
  "by",
  "for",
  "if",
  "in",
  "nor",
  "of",
  "on",
  "or",
  "per",
  "the",
  "to",
  "via",
  "vs",
]);

/**
 * Capitalises the first letter of each word. Connecting words other than the first and the last
 * are written lower case; a word with a capital after its first letter is left as it is.
 */
export function toTitleCase(text: string): string {
  // Words at even places, the white space between them at odd places.
  const parts = text.trim().split(/(\s+)/);
  const last = parts.length - 1;
  return parts
    .map((part, index) => {
      if (index % 2 === 1) return part;
      if (index > 0 && index < last && SMALL_WORDS.has(part.toLowerCase())) return part.toLowerCase();
      if (/\p{Lu}/u.test(part.slice(1))) return part;
      return part.replace(/\p{L}/u, (letter) => letter.toUpperCase());
    })
    .join("");
}

/** One text of an event as it is sent. */
export function formatEventText(text: string): string {
  return text.includes("@") ? REDACTED_EMAIL : toTitleCase(text);
}
