import { describe, expect, it } from "vitest";
import { isTodayLabel } from "../../pages/nodes/axis-date.ts";
import { allFilter, historyFilters, shownHistories, shownSeries } from "../../pages/nodes/history-filter.ts";
import { activeNodes, brandLogo, brandMap, nodeColour, rewardShare } from "../../pages/nodes/node-rules.ts";
import { cloudNode as node, rewardHistory as history } from "../support/earnings.ts";

const NOW = new Date("2026-06-15T12:00:00.000Z");

describe("the node panel", () => {
  it("keeps verified nodes that have not expired, in answer order", () => {
    const nodes = [
      node("a"),
      node("pending", { status: "PENDING" }),
      node("expired", { expiredAt: "2026-06-15T11:59:59.999Z" }),
      node("exact", { expiredAt: NOW.toISOString() }),
      node("b"),
    ];
    expect(activeNodes(nodes, NOW).map((entry) => entry.id)).toEqual(["a", "exact", "b"]);
    expect(activeNodes(undefined, NOW)).toEqual([]);
  });

  it.each<[string | null, string | undefined]>([
    ["nvidia", brandMap.nvidia],
    ["NVIDIA", brandMap.nvidia],
    ["Amd", brandMap.amd],
    ["qualcomm", brandMap.qualcomm],
    ["Intel", undefined],
    ["constructor", undefined],
    [null, undefined],
  ])("brand %s", (brand, logo) => {
    expect(brandLogo(brand)).toBe(logo);
  });

  it.each([
    ["0xFF009874", "#009874FF"],
    ["0x80ffffff", "#ffffff80"],
    ["0x009874", "0x009874"],
    ["#0098740", "#0098740"],
    ["0x0098741", "#0098741"],
    ["0xGG009874", "#GG009874"],
  ])("colour %s reads %s", (text, colour) => {
    expect(nodeColour(text)).toBe(colour);
  });

  it.each([
    [25, 100, 25],
    [0, 0, 0],
    [5, 0, 0],
    [150, 100, 100],
    [-5, 100, 0],
    [Number.NaN, 100, 0],
  ])("reward bar of %s of %s is %s %", (received, total, share) => {
    expect(rewardShare(received, total)).toBe(share);
  });
});

describe("the history filter", () => {
  const all = allFilter("All");

  it("offers All and then the answer's types", () => {
    expect(historyFilters(all, undefined)).toEqual([all]);
    expect(historyFilters(all, history).map((filter) => filter.key)).toEqual(["ALL", "DETECT", "SPEECH"]);
  });

  it.each<[string, typeof all | undefined, string[], string[]]>([
    ["All", all, ["1", "2", "3"], ["DETECT", "SPEECH"]],
    ["no selection", undefined, ["1", "2", "3"], ["DETECT", "SPEECH"]],
    ["one type", history.types[0], ["1", "3"], ["DETECT"]],
    ["the other type", history.types[1], ["2"], ["SPEECH"]],
  ])("%s", (_, filter, rows, series) => {
    expect(shownHistories(history, filter).map((entry) => entry.id)).toEqual(rows);
    expect(shownSeries(history, filter).map((type) => type.key)).toEqual(series);
  });

  it("shows nothing without an answer", () => {
    expect(shownHistories(undefined, history.types[0])).toEqual([]);
    expect(shownSeries(undefined, all)).toEqual([]);
  });
});

describe("the chart's date labels", () => {
  const today = new Date(2026, 11, 14, 9, 30);
  it.each([
    ["14/12", true],
    ["14-12", true],
    ["14.12", true],
    ["14 12", true],
    ["14/12/2026", true],
    ["13/12", false],
    ["12/14", false],
    ["1412", false],
    ["", false],
  ])("%s is today: %s", (label, isToday) => {
    expect(isTodayLabel(label, today)).toBe(isToday);
  });
});
