import { describe, expect, it } from "vitest";
import { formatBalance, formatNumberToShort, formatSize, roundFloat } from "../../pages/shared/number-format.ts";

describe("number texts", () => {
  it.each<[number | null | undefined, number | undefined, string]>([
    [0, undefined, "0.00"],
    [1234.5, undefined, "1,234.50"],
    [-1234.5, undefined, "-1,234.50"],
    [1234567.891, 2, "1,234,567.89"],
    [0.000015, 5, "0.00002"],
    [2.5, 0, "3"],
    [-2.5, 0, "-3"],
    [-0.001, 2, "0.00"],
    [null, 2, "0.00"],
    [Number.NaN, 2, "0.00"],
  ])("formatBalance(%s, %s) is %s", (value, decimals, text) => {
    expect(formatBalance(value, decimals)).toBe(text);
  });

  it.each<[number | null, number | undefined, number]>([
    [-2.5, 0, -2],
    [2.5, 0, 3],
    [1.234567, undefined, 1.23],
    [1350, undefined, 1350],
    [null, 2, 0],
    [Number.NaN, 2, 0],
  ])("roundFloat(%s, %s) is %s", (value, decimals, rounded) => {
    expect(roundFloat(value, decimals)).toBe(rounded);
  });

  it.each<[number | undefined, string]>([
    [999, "999.0"],
    [12.5, "12.5"],
    [999.96, "1000.0"],
    [1500, "1.5K"],
    [2_500_000, "2.5M"],
    [3_250_000_000, "3.3B"],
    [-1500, "-1500.0"],
    [0.25, "0.3"],
    [undefined, "0.0"],
  ])("formatNumberToShort(%s) is %s", (value, text) => {
    expect(formatNumberToShort(value)).toBe(text);
  });

  it.each<[number, string]>([
    [512, "512.00B"],
    [1536, "1.50KB"],
    [5 * 1024 ** 2, "5.00MB"],
    [1024 ** 3, "1.00GB"],
    [3 * 1024 ** 4, "3072.00GB"],
  ])("formatSize(%s) is %s", (bytes, text) => {
    expect(formatSize(bytes)).toBe(text);
  });
});
