// A stand-in for the shell's command bridge: the application's commands and plug-in services the
// page calls, answered the way the shell answers them (rejections are plain texts).
import { createHmac } from "node:crypto";
import type { EnvConfig } from "../../core/env-config.ts";

export type CommandHandler = (args: Record<string, unknown>) => unknown;

/** Bytes that command handlers offered, by name, until the page takes them. */
const offeredBytes = new Map<string, Uint8Array<ArrayBuffer>>();
let nextStream = 1;

/** Offers `bytes` under a new name, as the shell offers the bytes of a command's answer; a shim's `takeBytes` hands
 * them to the page once. */
export function offerBytes(bytes: ArrayLike<number>): string {
  const stream = String(nextStream++).padStart(32, "0");
  offeredBytes.set(stream, Uint8Array.from(bytes));
  return stream;
}

export interface ShimOptions {
  config: EnvConfig;
  /** The KELU_AI production signing key. */
  signingKey: string;
  /** Records the secure store holds at start. */
  secureRecords?: Record<string, string>;
  /** Replaces or adds commands (a handler that throws a string rejects with it). */
  commands?: Record<string, CommandHandler>;
  /** Makes `window.config` hold the configuration, as the native side does. */
  setConfig(config: EnvConfig): void | Promise<void>;
}

export interface ShimCall {
  cmd: string;
  args: Record<string, unknown>;
  at: number;
}

export const DEVICE_UUID = "5d0c6a3e-8f1b-4c2d-9e7a-1b2c3d4e5f60";

export const OS_FACTS = {
  "plugin:os|platform": "linux",
  "plugin:os|arch": "x86_64",
  "plugin:os|exe_extension": "",
  "plugin:os|family": "unix",
  "plugin:os|hostname": "node-test-host",
  "plugin:os|locale": "en-US",
  "plugin:os|os_type": "linux",
  "plugin:os|version": "12",
};

export type EventHandler = (event: { event: string; payload: unknown }) => void;

export class BridgeShim {
  readonly calls: ShimCall[] = [];
  readonly secureRecords: Map<string, string>;
  /** The start-up registration the autostart service keeps. */
  autostartEnabled = false;
  private readonly listeners = new Map<string, Set<EventHandler>>();
  private readonly commands: Record<string, CommandHandler>;

  constructor(private readonly options: ShimOptions) {
    this.secureRecords = new Map(Object.entries(options.secureRecords ?? {}));
    this.commands = { ...this.builtIn(), ...options.commands };
  }

  /** Answers a command, or rejects with its error text. */
  async invoke(cmd: string, args: Record<string, unknown> = {}): Promise<unknown> {
    this.calls.push({ cmd, args, at: Date.now() });
    const handler = this.commands[cmd];
    if (handler === undefined) throw `Command ${cmd} not found`;
    return await handler(args);
  }

  /** The bytes offered under `stream` (`offerBytes`), once, as the shell's bridge hands them over; rejects with a
   * text. */
  async takeBytes(stream: string): Promise<Uint8Array<ArrayBuffer>> {
    this.calls.push({ cmd: "plugin:bytes|take", args: { stream }, at: Date.now() });
    const bytes = offeredBytes.get(stream);
    if (bytes === undefined) throw `No bytes are offered as ${stream}`;
    offeredBytes.delete(stream);
    return bytes;
  }

  callsOf(cmd: string): ShimCall[] {
    return this.calls.filter((call) => call.cmd === cmd);
  }

  /** Subscribes as the shell's event service does; resolves with the unsubscribe function. */
  async listen(event: string, handler: EventHandler): Promise<() => void> {
    const handlers = this.listeners.get(event) ?? new Set<EventHandler>();
    handlers.add(handler);
    this.listeners.set(event, handlers);
    return () => handlers.delete(handler);
  }

  /** Delivers `payload` to the current subscribers of `event`. */
  emit(event: string, payload: unknown): void {
    for (const handler of [...(this.listeners.get(event) ?? [])]) handler({ event, payload });
  }

  listenerCount(event: string): number {
    return this.listeners.get(event)?.size ?? 0;
  }

  private builtIn(): Record<string, CommandHandler> {
    const text = (args: Record<string, unknown>, name: string): string => {
      const value = args[name];
      if (typeof value !== "string") throw `invalid args \`${name}\` for command: expected a string`;
      return value;
    };
    return {
      load_env_config: async () => {
        await this.options.setConfig(this.options.config);
        return null;
      },
      check_is_msix: () => false,
      get_device_uuid: () => DEVICE_UUID,
      generate_signature: (args) => {
        if (text(args, "serviceType") !== "KELU_AI") throw "the stand-in signs for KELU_AI only";
        return createHmac("sha256", this.options.signingKey).update(text(args, "data"), "utf8").digest("hex");
      },
      "plugin:app|version": () => "0.2.1",
      "plugin:window|show": () => null,
      "plugin:window|set_focus": () => null,
      "plugin:process|restart": () => null,
      "plugin:app|default_window_icon": () => null,
      "plugin:updater|check": () => null,
      "plugin:autostart|is_enabled": () => this.autostartEnabled,
      "plugin:autostart|enable": () => {
        this.autostartEnabled = true;
        return null;
      },
      "plugin:autostart|disable": () => {
        this.autostartEnabled = false;
        return null;
      },
      ...Object.fromEntries(Object.entries(OS_FACTS).map(([cmd, value]) => [cmd, () => value])),
      "plugin:secure-store|get": (args) => this.secureRecords.get(text(args, "key")) ?? null,
      "plugin:secure-store|set": (args) => {
        this.secureRecords.set(text(args, "key"), text(args, "value"));
        return null;
      },
      "plugin:secure-store|delete": (args) => {
        this.secureRecords.delete(text(args, "key"));
        return null;
      },
    };
  }
}

/** The shell's bridge as a window holds it. */
export type ShellBridge = NonNullable<Window["__KELU_IPC__"]>;

/** The bridge this window holds, if any. */
export function currentBridge(): ShellBridge | undefined {
  return window.__KELU_IPC__;
}

/** Puts `bridge` in place of the shell's bridge in this window; undefined takes the bridge away. */
export function setBridge(bridge: ShellBridge | undefined): void {
  if (bridge === undefined) delete window.__KELU_IPC__;
  else window.__KELU_IPC__ = bridge;
}

/** Puts the shim in place of the shell's bridge in this window. */
export function installBridgeShim(shim: BridgeShim): void {
  setBridge({
    invoke: (cmd, args) => shim.invoke(cmd, args),
    listen: (event, handler) => shim.listen(event, handler),
    takeBytes: (stream) => shim.takeBytes(stream),
  });
}
