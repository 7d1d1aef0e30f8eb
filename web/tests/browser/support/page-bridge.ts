// The bridge shim inside a Chromium page: the page's `window.__KELU_IPC__` hands every command to
// the shim in the test process, and rejects with its plain error text. Shell events are raised in
// the page with `emitPageEvent`.
import type { Page } from "playwright-core";
import { accountCommands } from "../../support/account-commands.ts";
import { BridgeShim, type ShimOptions } from "../../support/bridge-shim.ts";
import type { Localnet } from "../../support/localnet.ts";

type PageListeners = Map<string, Set<(event: { event: string; payload: unknown }) => void>>;

interface ShimWindow {
  __keluShimListeners: PageListeners;
}

export async function installPageBridge(
  page: Page,
  net: Localnet,
  extra: Pick<ShimOptions, "commands" | "secureRecords"> = {},
): Promise<BridgeShim> {
  const shim = new BridgeShim({
    config: net.envConfig,
    signingKey: net.signingKey,
    ...extra,
    commands: { ...accountCommands(net.accountService), ...extra.commands },
    setConfig: async (config) => {
      await page.evaluate((value) => {
        window.config = value;
      }, config);
    },
  });
  await page.exposeFunction("__keluShimInvoke", async (cmd: string, args: Record<string, unknown>) => {
    try {
      return { value: await shim.invoke(cmd, args) };
    } catch (error) {
      return { error: typeof error === "string" ? error : String(error) };
    }
  });
  await page.exposeFunction("__keluShimTakeBytes", async (stream: string) => {
    try {
      return { value: [...(await shim.takeBytes(stream))] };
    } catch (error) {
      return { error: typeof error === "string" ? error : String(error) };
    }
  });
  await page.addInitScript(() => {
    const shell = window as unknown as {
      __keluShimInvoke(cmd: string, args: unknown): Promise<{ value?: unknown; error?: string }>;
      __keluShimTakeBytes(stream: string): Promise<{ value?: number[]; error?: string }>;
    };
    const call = shell.__keluShimInvoke;
    window.__KELU_IPC__ = {
      invoke: async (cmd, args) => {
        const answer = await call(cmd, args ?? {});
        if (answer.error !== undefined) throw answer.error;
        return answer.value;
      },
      listen: async (event, handler) => {
        const listeners = ((window as unknown as ShimWindow).__keluShimListeners ??= new Map());
        const handlers = listeners.get(event) ?? new Set();
        handlers.add(handler);
        listeners.set(event, handlers);
        return () => handlers.delete(handler);
      },
      takeBytes: async (stream) => {
        const answer = await shell.__keluShimTakeBytes(stream);
        if (answer.error !== undefined) throw answer.error;
        return new Uint8Array(answer.value ?? []);
      },
    };
  });
  return shim;
}

/** Raises a shell event in the page, as the shell's event service would, once the page listens to it. */
export async function emitPageEvent(page: Page, event: string, payload: unknown): Promise<void> {
  await page.waitForFunction(
    (event) => ((window as unknown as ShimWindow).__keluShimListeners?.get(event)?.size ?? 0) > 0,
    event,
    { timeout: 10_000 },
  );
  await page.evaluate(
    ({ event, payload }) => {
      const handlers = (window as unknown as ShimWindow).__keluShimListeners?.get(event) ?? [];
      for (const handler of [...handlers]) handler({ event, payload });
    },
    { event, payload },
  );
}
