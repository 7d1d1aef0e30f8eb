// The badge a model's `topics` text carries: the first of the known words it contains decides.

export type BadgeKind = "new" | "trending" | "popular" | "coming_soon";

const BADGE_WORDS: [word: string, kind: BadgeKind][] = [
  ["new", "new"],
  ["trending", "trending"],
  ["popular", "popular"],
  ["comingsoon", "coming_soon"],
];

/** Null for an absent text, one that is not text, or one without a known word. */
export function badgeOf(topics: unknown): BadgeKind | null {
  if (typeof topics !== "string") return null;
  const text = topics.toLowerCase();
  return BADGE_WORDS.find(([word]) => text.includes(word))?.[1] ?? null;
}

/** Whether the model is announced but cannot be installed yet. */
export function isComingSoon(topics: unknown): boolean {
  return typeof topics === "string" && topics.toLowerCase().includes("comingsoon");
}
