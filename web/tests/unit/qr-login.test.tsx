import "../support/act-environment.ts";
import { QueryClient, QueryClientProvider } from "@tanstack/react-query";
import { act } from "react";
import { createRoot, type Root } from "react-dom/client";
import { I18nextProvider } from "react-i18next";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { postForData } from "../../core/http/start-up-calls.ts";
import { i18n } from "../../core/i18n/i18n.ts";
import { QR_EXPIRY_MS, qrCodeText, qrLoginToken } from "../../core/session/login-qr.ts";
import { QRLogin } from "../../pages/login/QRLogin.tsx";

vi.mock("../../core/http/start-up-calls.ts", () => ({ postForData: vi.fn(), getMemberInfo: vi.fn() }));
vi.mock("../../core/session/qr-channel.ts", () => ({ useQrLoginChannel: () => {} }));

let root: Root | undefined;
let issued = 0;

beforeEach(() => {
  vi.clearAllMocks();
  vi.useFakeTimers();
  issued = 0;
  vi.mocked(postForData).mockImplementation(async () => ({ data: { deviceQRCode: `code-${++issued}` } }));
});
afterEach(async () => {
  await act(async () => root?.unmount());
  root = undefined;
  vi.useRealTimers();
  vi.restoreAllMocks();
});

async function showPanel(): Promise<void> {
  const host = document.createElement("div");
  document.body.replaceChildren(host);
  root = createRoot(host);
  const client = new QueryClient();
  await act(async () =>
    root!.render(
      <I18nextProvider i18n={i18n}>
        <QueryClientProvider client={client}>
          <QRLogin />
        </QueryClientProvider>
      </I18nextProvider>,
    ),
  );
  await act(() => vi.advanceTimersByTimeAsync(0));
}

const overlay = (name: string) => document.querySelector(`[data-testid="qr-${name}"]`);
const advance = (ms: number) => act(() => vi.advanceTimersByTimeAsync(ms));

describe("the QR panel", () => {
  it("asks the backend for a code with an empty body and draws it", async () => {
    await showPanel();
    expect(postForData).toHaveBeenCalledWith("/v2/api/init/get-qr", {});
    expect(document.querySelector('[data-testid="qr-square"] svg')).not.toBeNull();
    expect(overlay("busy")).toBeNull();
  });

  it("marks the code expired 39 s after it arrived; a retry brings a new code with a new 39 s", async () => {
    await showPanel();
    await advance(QR_EXPIRY_MS - 1);
    expect(overlay("expired")).toBeNull();
    await advance(1);
    expect(overlay("expired")!.textContent).toContain("QR Expired");
    // The last code stays drawn beneath the overlay.
    expect(document.querySelector('[data-testid="qr-square"] svg')).not.toBeNull();

    await act(async () => overlay("expired")!.querySelector("button")!.click());
    await advance(0);
    expect(issued).toBe(2);
    expect(overlay("expired")).toBeNull();
    await advance(QR_EXPIRY_MS - 1);
    expect(overlay("expired")).toBeNull();
    await advance(1);
    expect(overlay("expired")).not.toBeNull();
  });

  it("an answer without a code leaves the square empty and still expires", async () => {
    vi.mocked(postForData).mockResolvedValue({ data: {} });
    await showPanel();
    expect(document.querySelector('[data-testid="qr-square"] svg')).toBeNull();
    await advance(QR_EXPIRY_MS);
    expect(overlay("expired")).not.toBeNull();
  });

  it("after the query's retries a failure shows its text with a retry that fetches again", async () => {
    vi.spyOn(console, "error").mockImplementation(() => {});
    vi.mocked(postForData).mockRejectedValue("The command bridge is not available");
    await showPanel();
    expect(overlay("busy")).not.toBeNull();
    // Three retries, 1, 2 and 4 s after the failures, then the failure is shown.
    await advance(1000 + 2000 + 4000 + 100);
    expect(postForData).toHaveBeenCalledTimes(4);
    expect(overlay("error")!.textContent).toContain("The command bridge is not available");
    expect(overlay("busy")).toBeNull();

    vi.mocked(postForData).mockResolvedValue({ data: { deviceQRCode: "late" } });
    await act(async () => overlay("error")!.querySelector("button")!.click());
    await advance(0);
    expect(overlay("error")).toBeNull();
    expect(document.querySelector('[data-testid="qr-square"] svg')).not.toBeNull();
  });
});

describe("QR texts and answers", () => {
  it("prefixes the device's code", () => {
    expect(qrCodeText("abc")).toBe("plimso-login:abc");
  });

  it.each<[unknown, string | undefined]>([
    [{ accessToken: "t" }, "t"],
    [{ accessToken: "" }, undefined],
    [{ accessToken: 42 }, undefined],
    [{}, undefined],
    [null, undefined],
    ["t", undefined],
  ])("a login_qr_response of %j signs in with %j", (payload, token) => {
    expect(qrLoginToken(payload)).toBe(token);
  });
});
