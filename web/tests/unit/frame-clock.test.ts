import { afterEach, describe, expect, it, vi } from "vitest";
import { FRAME_MS, onFrame } from "../../core/views/frame-clock.ts";
import { setPageVisibility } from "../support/page-visibility.ts";

describe("the frame clock", () => {
  afterEach(() => setPageVisibility("visible"));

  it("runs one timer for all its pictures, beats them together, and stops when the last leaves", () => {
    vi.useFakeTimers();
    const seen: [string, number][] = [];
    const leaveA = onFrame((frame) => seen.push(["a", frame]));
    const leaveB = onFrame((frame) => seen.push(["b", frame]));
    expect(vi.getTimerCount()).toBe(1);
    const start = seen[0]![1];
    seen.length = 0;
    vi.advanceTimersByTime(2 * FRAME_MS);
    expect(seen).toEqual([
      ["a", start + 1],
      ["b", start + 1],
      ["a", start + 2],
      ["b", start + 2],
    ]);
    leaveA();
    expect(vi.getTimerCount()).toBe(1);
    leaveB();
    expect(vi.getTimerCount()).toBe(0);
  });

  it("stands still while the page is out of sight and goes on from where it stood", () => {
    vi.useFakeTimers();
    const frames: number[] = [];
    const leave = onFrame((frame) => frames.push(frame));
    setPageVisibility("hidden");
    expect(vi.getTimerCount()).toBe(0);
    vi.advanceTimersByTime(10 * FRAME_MS);
    expect(frames).toHaveLength(1);
    setPageVisibility("visible");
    vi.advanceTimersByTime(FRAME_MS);
    expect(frames.map((frame) => frame - frames[0]!)).toEqual([0, 1]);
    leave();
    expect(vi.getTimerCount()).toBe(0);
  });
});
