// Number texts shared by the pages. A missing or non-finite figure counts as 0, so no text ever
// reads "NaN".

/** A figure as it may arrive from the native side or the backend. */
export type Figure = number | null | undefined;

function finite(value: Figure): number {
  return typeof value === "number" && Number.isFinite(value) ? value : 0;
}

const balanceFormats = new Map<number, Intl.NumberFormat>();

/** "en-US" grouping with exactly `decimals` digits, halves away from zero: 1234.5 → "1,234.50". */
export function formatBalance(value: Figure, decimals = 2): string {
  let format = balanceFormats.get(decimals);
  if (format === undefined) {
    format = new Intl.NumberFormat("en-US", {
      minimumFractionDigits: decimals,
      maximumFractionDigits: decimals,
      roundingMode: "halfExpand",
      // A value that rounds to zero reads 0.00, not -0.00.
      signDisplay: "negative",
    });
    balanceFormats.set(decimals, format);
  }
  return format.format(finite(value));
}

/** round(value × 10^decimals) / 10^decimals, halves towards plus infinity. */
export function roundFloat(value: Figure, decimals = 2): number {
  const scale = 10 ** decimals;
  return Math.round(finite(value) * scale) / scale;
}

function oneDecimal(value: number): string {
  return (Math.round(value * 10) / 10).toFixed(1);
}

const SHORT_UNITS: [limit: number, divisor: number, unit: string][] = [
  [1_000, 1, ""],
  [1_000_000, 1_000, "K"],
  [1_000_000_000, 1_000_000, "M"],
];

/** One decimal and a unit letter chosen before rounding: 1500 → "1.5K", 999.96 → "1000.0". */
export function formatNumberToShort(value: Figure): string {
  const number = finite(value);
  const [, divisor, unit] = SHORT_UNITS.find(([limit]) => number < limit) ?? [0, 1_000_000_000, "B"];
  return `${oneDecimal(number / divisor)}${unit}`;
}

const SIZE_UNITS = ["B", "KB", "MB"];

/** Two decimals and a binary unit: 1536 → "1.50KB". */
export function formatSize(bytes: Figure): string {
  const number = finite(bytes);
  const power = SIZE_UNITS.findIndex((_, index) => number < 1024 ** (index + 1));
  const exponent = power === -1 ? 3 : power;
  return `${(number / 1024 ** exponent).toFixed(2)}${SIZE_UNITS[exponent] ?? "GB"}`;
}
