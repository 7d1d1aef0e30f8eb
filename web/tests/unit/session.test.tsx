import "../support/act-environment.ts";
import { act } from "react";
import { createRoot } from "react-dom/client";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import type { MemberInfo } from "../../core/http/backend-records.ts";
import { getMemberInfo } from "../../core/http/start-up-calls.ts";
import { deepLinkTokens, useDeepLinkTokens } from "../../core/session/deep-link.ts";
import { LOGOUT_WAIT_LIMIT_MS, logout } from "../../core/session/logout.ts";
import { receiveToken } from "../../core/session/token-step.ts";
import { useAppStore } from "../../core/store/app-store.ts";
import { currentBridge, setBridge } from "../support/bridge-shim.ts";
import { preparePage } from "../support/page-fixture.ts";

vi.mock("../../core/http/start-up-calls.ts", () => ({ getMemberInfo: vi.fn() }));

const MEMBER: MemberInfo = {
  accountId: "m-1",
  memberInfo: { fullName: "Ada", email: "ada@example.test", phone: "0123456789", avatar: "" },
};

beforeEach(() => {
  vi.spyOn(console, "error").mockImplementation(() => {});
});
afterEach(() => {
  vi.useRealTimers();
  vi.restoreAllMocks();
});

describe("the token step", () => {
  it("puts the token in the store, fetches the member with it, stores the token, then sets the member", async () => {
    const shim = await preparePage();
    const seen: string[] = [];
    vi.mocked(getMemberInfo).mockImplementation(async () => {
      seen.push(`fetch with ${useAppStore.getState().accessToken}, stored ${shim.secureRecords.get("accessToken")}`);
      return MEMBER;
    });
    useAppStore.subscribe((state, before) => {
      if (state.memberInfo !== before.memberInfo)
        seen.push(`member set, stored ${shim.secureRecords.get("accessToken")}`);
    });

    await receiveToken({ accessToken: "token-1" });
    expect(seen).toEqual(["fetch with token-1, stored undefined", "member set, stored token-1"]);
    expect(useAppStore.getState()).toMatchObject({ accessToken: "token-1", memberInfo: MEMBER });
  });

  it("a failed member fetch stores nothing and keeps the token in memory only", async () => {
    const shim = await preparePage();
    vi.mocked(getMemberInfo).mockRejectedValue(new Error("Network Error"));
    await expect(receiveToken({ accessToken: "token-2" })).rejects.toThrow("Network Error");
    expect(shim.secureRecords.has("accessToken")).toBe(false);
    expect(useAppStore.getState()).toMatchObject({ accessToken: "token-2", memberInfo: null });
  });

  it("a secure store that refuses the record still signs in for this run", async () => {
    await preparePage({
      commands: {
        "plugin:secure-store|set": () => {
          throw "The secret service is not available";
        },
      },
    });
    vi.mocked(getMemberInfo).mockResolvedValue(MEMBER);
    await receiveToken({ accessToken: "token-3" });
    expect(useAppStore.getState().memberInfo).toEqual(MEMBER);
  });

  it.each([
    ["declined", false],
    ["confirmed", true],
  ])("a token that must be confirmed and is %s", async (_name, confirmed) => {
    const shim = await preparePage();
    useAppStore.setState({ accessToken: "earlier-token" });
    vi.mocked(getMemberInfo).mockResolvedValue(MEMBER);
    const confirm = vi.fn(async () => confirmed);

    await receiveToken({ accessToken: "linked-token", confirm });
    expect(confirm).toHaveBeenCalledWith(MEMBER);
    if (confirmed) {
      expect(shim.secureRecords.get("accessToken")).toBe("linked-token");
      expect(useAppStore.getState()).toMatchObject({ accessToken: "linked-token", memberInfo: MEMBER });
    } else {
      expect(shim.secureRecords.has("accessToken")).toBe(false);
      expect(useAppStore.getState()).toMatchObject({ accessToken: "earlier-token", memberInfo: null });
    }
  });

  it("a token to be confirmed whose member fetch fails leaves the earlier token", async () => {
    await preparePage();
    vi.mocked(getMemberInfo).mockRejectedValue(new Error("Unauthorized"));
    const confirm = vi.fn(async () => true);
    await expect(receiveToken({ accessToken: "linked-token", confirm })).rejects.toThrow();
    expect(confirm).not.toHaveBeenCalled();
    expect(useAppStore.getState().accessToken).toBeNull();
  });
});

describe("deepLinkTokens", () => {
  it.each<[string, unknown, string[]]>([
    ["a login link", ["kelu-ai-desktop://login/callback?token=abc"], ["abc"]],
    [
      "links in order",
      ["kelu-ai-desktop://login/callback?token=a", "kelu-ai-desktop://login/callback?token=b"],
      ["a", "b"],
    ],
    ["an encoded token", ["kelu-ai-desktop://login/callback?token=a%2Bb%3D&x=1"], ["a+b="]],
    ["an empty token", ["kelu-ai-desktop://login/callback?token="], []],
    ["no token", ["kelu-ai-desktop://login/callback"], []],
    ["another host", ["kelu-ai-desktop://logout/callback?token=abc"], []],
    ["another path", ["kelu-ai-desktop://login/other?token=abc"], []],
    ["a path below the callback", ["kelu-ai-desktop://login/callback/x?token=abc"], []],
    ["a host with a port", ["kelu-ai-desktop://login:8080/callback?token=abc"], []],
    ["not a URL", ["login/callback?token=abc"], []],
    ["a payload that is no list", "kelu-ai-desktop://login/callback?token=abc", []],
    ["entries that are no text", [42, null, "kelu-ai-desktop://login/callback?token=ok"], ["ok"]],
  ])("%s", (_name, payload, tokens) => {
    expect(deepLinkTokens(payload)).toEqual(tokens);
  });
});

describe("useDeepLinkTokens", () => {
  function Listener({ onToken }: { onToken: (token: string) => void }) {
    useDeepLinkTokens(onToken);
    return null;
  }

  it("hears deep links while mounted and ends its subscription when it goes, also one still being set up", async () => {
    const shim = await preparePage();
    const tokens: string[] = [];
    const root = createRoot(document.createElement("div"));
    await act(async () => root.render(<Listener onToken={(token) => tokens.push(token)} />));
    shim.emit("deep-link://new-url", ["kelu-ai-desktop://login/callback?token=t1"]);
    expect(tokens).toEqual(["t1"]);
    await act(async () => root.unmount());
    expect(shim.listenerCount("deep-link://new-url")).toBe(0);

    // Unmounted before the subscription answered: it is ended as soon as it does.
    let answer: (stop: () => void) => void = () => {};
    setBridge({ ...currentBridge()!, listen: () => new Promise((resolve) => (answer = resolve)) });
    const stop = vi.fn();
    const second = createRoot(document.createElement("div"));
    await act(async () => second.render(<Listener onToken={(token) => tokens.push(token)} />));
    await act(async () => second.unmount());
    await act(async () => answer(stop));
    expect(stop).toHaveBeenCalledOnce();
  });
});

describe("logout", () => {
  it.each<[string, () => unknown]>([
    ["answers", () => null],
    [
      "rejects",
      () => {
        throw "Failed to send request: connection refused";
      },
    ],
  ])("when the account service %s: the stored token goes and the session is cleared", async (_name, handler) => {
    const shim = await preparePage({
      secureRecords: { accessToken: "t", device: "d" },
      commands: { logout_account: handler },
    });
    useAppStore.setState({ accessToken: "t", memberInfo: MEMBER, device: "d", memberBalance: 5 });
    await logout();
    expect(shim.callsOf("logout_account")).toHaveLength(1);
    expect(shim.secureRecords.has("accessToken")).toBe(false);
    expect(shim.secureRecords.get("device")).toBe("d");
    expect(useAppStore.getState()).toMatchObject({
      accessToken: null,
      memberInfo: null,
      device: "d",
      memberBalance: 5,
    });
  });

  it("does not wait forever for a logout that never answers, and survives a secure store failure", async () => {
    vi.useFakeTimers();
    await preparePage({
      commands: {
        logout_account: () => new Promise(() => {}),
        "plugin:secure-store|delete": () => {
          throw "The secret service is not available";
        },
      },
    });
    useAppStore.setState({ accessToken: "t", memberInfo: MEMBER });
    const done = logout();
    await vi.advanceTimersByTimeAsync(LOGOUT_WAIT_LIMIT_MS);
    await done;
    expect(useAppStore.getState()).toMatchObject({ accessToken: null, memberInfo: null });
    expect(console.error).toHaveBeenCalledWith("Error logging out", expect.stringContaining("no answer within"));
  });
});
