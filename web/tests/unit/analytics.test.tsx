import "../support/act-environment.ts";
import { act } from "react";
import { createRoot, type Root } from "react-dom/client";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { GA4HeartbeatTracker, HEARTBEAT_INTERVAL_MS } from "../../core/analytics/GA4HeartbeatTracker.tsx";
import { AnalyticsClient, analytics } from "../../core/analytics/analytics.ts";
import { REDACTED_EMAIL, formatEventText, toTitleCase } from "../../core/analytics/event-format.ts";
import {
  ANALYTICS_CONFIGURE_DELAY_MS,
  useAnalyticsConfiguration,
} from "../../core/analytics/useAnalyticsConfiguration.ts";
import type { MemberInfo } from "../../core/http/backend-records.ts";
import { initialAppState, useAppStore } from "../../core/store/app-store.ts";
import type { DeviceInfo } from "../../core/store/device-info.ts";

let root: Root | undefined;
beforeEach(() => {
  vi.useFakeTimers();
  useAppStore.setState(initialAppState);
});
afterEach(async () => {
  await act(async () => root?.unmount());
  root = undefined;
  vi.useRealTimers();
  vi.restoreAllMocks();
});

async function mount(element: React.ReactNode): Promise<void> {
  root = createRoot(document.createElement("div"));
  await act(async () => root!.render(element));
}

describe("event texts", () => {
  it.each([
    ["user is still active", "User Is Still Active"],
    ["User Engagement", "User Engagement"],
    ["the art of war", "The Art of War"],
    ["install a model to the node and earn", "Install a Model to the Node and Earn"],
    ["a tale of", "A Tale Of"],
    ["object detection v2 for iPhone", "Object Detection V2 for iPhone"],
    ["YOLOv8 GPU model", "YOLOv8 GPU Model"],
    ["  spaced   out  ", "Spaced   Out"],
    ["élan vital", "Élan Vital"],
    ["(beta) model", "(Beta) Model"],
    ["", ""],
  ])("%j in title case is %j", (text, titled) => {
    expect(toTitleCase(text)).toBe(titled);
  });

  it.each([
    ["ada@example.test", REDACTED_EMAIL],
    ["Model of ada@example.test", REDACTED_EMAIL],
    ["@", REDACTED_EMAIL],
    ["install model", "Install Model"],
  ])("%j is sent as %j", (text, sent) => {
    expect(formatEventText(text)).toBe(sent);
  });
});

describe("AnalyticsClient", () => {
  const event = { action: "install model", category: "model manager", label: "ada@x.test", nonInteraction: true };

  it("sends nothing before it is configured or without a measurement id", () => {
    const collect = vi.fn(async (_url: string) => null);
    new AnalyticsClient("G-ABCDEFGH12", collect).sendEvent(event);
    const off = new AnalyticsClient("", collect);
    off.configure({ client_id: "c" });
    off.sendEvent(event);
    expect(collect).not.toHaveBeenCalled();
  });

  it("sends each event with the measurement id, the configured ids and the formatted texts", () => {
    const collect = vi.fn(async (_url: string) => null);
    const client = new AnalyticsClient("G-ABCDEFGH12", collect);
    client.configure({ user_id: 42, client_id: "device-1", app_version: "0.2.1" });
    client.sendEvent({ ...event, transport: "xhr" });
    const url = new URL(collect.mock.calls[0]![0]);
    expect(url.origin + url.pathname).toBe("https://www.google-analytics.com/g/collect");
    expect(Object.fromEntries(url.searchParams)).toMatchObject({
      v: "2",
      tid: "G-ABCDEFGH12",
      cid: "device-1",
      uid: "42",
      en: "Install Model",
      "ep.event_category": "Model Manager",
      "ep.event_label": REDACTED_EMAIL,
      "ep.non_interaction": "true",
      "ep.transport": "xhr",
      "ep.app_version": "0.2.1",
    });

    // The member follows the configuration: after a logout events carry no user id.
    client.configure({ client_id: "device-1" });
    client.sendEvent({ action: "Heartbeat", category: "User Engagement", label: "User is still active" });
    const later = new URL(collect.mock.calls[1]![0]).searchParams;
    expect(later.has("uid")).toBe(false);
    expect(later.has("ep.non_interaction")).toBe(false);
  });

  it("drops an event whose sending fails", async () => {
    const client = new AnalyticsClient("G-ABCDEFGH12", () => Promise.reject(new TypeError("Failed to fetch")));
    client.configure({});
    expect(() => client.sendEvent(event)).not.toThrow();
    await vi.advanceTimersByTimeAsync(0);
  });
});

describe("GA4HeartbeatTracker", () => {
  it("sends the heartbeat every 28 s from mount, and stops when it goes", async () => {
    const sent = vi.spyOn(analytics, "sendEvent").mockImplementation(() => {});
    const log = vi.spyOn(console, "log").mockImplementation(() => {});
    await mount(<GA4HeartbeatTracker />);
    await act(() => vi.advanceTimersByTimeAsync(HEARTBEAT_INTERVAL_MS - 1));
    expect(sent).not.toHaveBeenCalled();
    await act(() => vi.advanceTimersByTimeAsync(1));
    expect(sent).toHaveBeenCalledWith({
      action: "Heartbeat",
      category: "User Engagement",
      label: "User is still active",
    });
    expect(log).toHaveBeenCalledWith("Sent heartbeat event");
    await act(() => vi.advanceTimersByTimeAsync(HEARTBEAT_INTERVAL_MS));
    expect(sent).toHaveBeenCalledTimes(2);
    await act(async () => root!.unmount());
    root = undefined;
    await vi.advanceTimersByTimeAsync(HEARTBEAT_INTERVAL_MS * 3);
    expect(sent).toHaveBeenCalledTimes(2);
  });
});

describe("useAnalyticsConfiguration", () => {
  function Configurer({ isLoading }: { isLoading: boolean }) {
    useAnalyticsConfiguration(isLoading);
    return null;
  }
  const member: MemberInfo = {
    accountId: 7,
    memberInfo: { fullName: "Ada", email: "ada@example.test", phone: "", avatar: "" },
  };
  const device = { identifierForVendor: "device-1" } as DeviceInfo;

  it("configures 100 ms after the preparation, again after a change, a change within the wait starting it over", async () => {
    const configure = vi.spyOn(analytics, "configure").mockImplementation(() => {});
    useAppStore.setState({ deviceInfo: device, appVersion: "0.2.1" });
    await mount(<Configurer isLoading />);
    await act(() => vi.advanceTimersByTimeAsync(1000));
    expect(configure).not.toHaveBeenCalled();

    await act(async () => root!.render(<Configurer isLoading={false} />));
    await act(() => vi.advanceTimersByTimeAsync(ANALYTICS_CONFIGURE_DELAY_MS - 1));
    expect(configure).not.toHaveBeenCalled();
    await act(() => vi.advanceTimersByTimeAsync(1));
    expect(configure).toHaveBeenLastCalledWith({ client_id: "device-1", app_version: "0.2.1" });

    await act(async () => useAppStore.setState({ memberInfo: member }));
    await act(() => vi.advanceTimersByTimeAsync(50));
    await act(async () => useAppStore.setState({ appVersion: "" }));
    await act(() => vi.advanceTimersByTimeAsync(ANALYTICS_CONFIGURE_DELAY_MS));
    expect(configure).toHaveBeenCalledTimes(2);
    expect(configure).toHaveBeenLastCalledWith({ user_id: 7, client_id: "device-1" });
  });
});
