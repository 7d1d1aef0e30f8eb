import { afterEach, describe, expect, it, vi } from "vitest";
import {
  LOGIN_WAIT_LIMIT_MS,
  accountLoginRequestText,
  isLoginFormValid,
  loginErrorText,
  loginWithAccount,
  type LoginForm,
  type LoginTab,
} from "../../core/session/account-login.ts";
import { preparePage } from "../support/page-fixture.ts";

const PASSWORD = "secret";

describe("the account form's validity", () => {
  it.each<[LoginTab, string, string, boolean]>([
    ["phone", "0123456789", PASSWORD, true],
    ["phone", "012345678", PASSWORD, false],
    ["phone", "01234567890", PASSWORD, false],
    ["phone", "+123456789", PASSWORD, false],
    ["phone", "01234 6789", PASSWORD, false],
    ["phone", "٠١٢٣٤٥٦٧٨٩", PASSWORD, false],
    ["email", "a@b.c", PASSWORD, true],
    ["email", "a@bc", PASSWORD, false],
    ["email", "a @b.c", PASSWORD, false],
    ["email", "a@b.c ", PASSWORD, false],
    ["email", "a@@b.c", PASSWORD, false],
    ["email", "@b.c", PASSWORD, false],
    ["email", "a@b.c", "12345", false],
    ["email", "a@b.c", "123456", true],
    ["phone", "0123456789", "", false],
    // Switching tabs keeps the identifier and checks it under the other rule.
    ["email", "0123456789", PASSWORD, false],
    ["phone", "a@b.c", PASSWORD, false],
  ])("%s %j with password %j: %s", (tab, identifier, password, valid) => {
    expect(isLoginFormValid({ tab, identifier, password })).toBe(valid);
  });
});

describe("the login request text", () => {
  const stamp = { lang: "vi-VN", now: 1_700_000_000_123, requestId: "0b6f6d0e-6f8e-4d6c-9a55-3d3c2f1e0a9b" };

  it.each<[LoginTab, string]>([
    ["phone", "0123456789"],
    ["email", "a@b.c"],
  ])("on the %s tab is compact JSON with the keys in their order", (tab, identifier) => {
    const text = accountLoginRequestText({ tab, identifier, password: 'p "w"' }, stamp);
    expect(text).toBe(
      `{"password":"p \\"w\\"","lang":"vi-VN","timeRequest":"1700000000123","request_id":"${stamp.requestId}","${tab}":"${identifier}"}`,
    );
    expect(Object.keys(JSON.parse(text))).toEqual(["password", "lang", "timeRequest", "request_id", tab]);
  });
});

describe("loginErrorText", () => {
  it.each([
    ["Failed to send request: connection refused", "Service Unavailable"],
    ["Failed to read response: https://x/api/account/login timed out", "Service Unavailable"],
    ["Incorrect account or password", "Incorrect account or password"],
    ["Response is missing data field", "Response is missing data field"],
    ["Failed to parse response JSON: expected value", "Failed to parse response JSON: expected value"],
  ])("%j shows %j", (rejection, shown) => {
    expect(loginErrorText(rejection)).toBe(shown);
  });
});

describe("loginWithAccount", () => {
  afterEach(() => vi.useRealTimers());

  const form: LoginForm = { tab: "email", identifier: "a@b.c", password: PASSWORD };
  const stamp = { lang: "en-US", now: 1, requestId: "r" };

  it("passes the request text to login_with_account and answers its tokens", async () => {
    const shim = await preparePage({
      commands: { login_with_account: () => ({ accessToken: "at", refreshToken: "rt" }) },
    });
    await expect(loginWithAccount(form, stamp)).resolves.toEqual({ accessToken: "at", refreshToken: "rt" });
    expect(shim.callsOf("login_with_account")[0]!.args).toEqual({ jsonData: accountLoginRequestText(form, stamp) });
  });

  it("gives up on a command that never answers, with a text shown as Service Unavailable", async () => {
    vi.useFakeTimers();
    await preparePage({ commands: { login_with_account: () => new Promise(() => {}) } });
    const failure = loginWithAccount(form, stamp).catch((error: unknown) => error);
    await vi.advanceTimersByTimeAsync(LOGIN_WAIT_LIMIT_MS);
    expect(loginErrorText(await failure)).toBe("Service Unavailable");
  });
});
