// The shell's command bridge. The shell injects `window.__KELU_IPC__` into the app's top frame;
// these two functions are the page's only way to reach it.

/** What an event listener receives. */
export interface BridgeEvent<T> {
  event: string;
  payload: T;
}

export type Unlisten = () => void;

interface KeluIpc {
  invoke(cmd: string, args?: Record<string, unknown>): Promise<unknown>;
  listen(event: string, handler: (event: BridgeEvent<unknown>) => void): Promise<Unlisten>;
}

declare global {
  interface Window {
    __KELU_IPC__?: KeluIpc;
  }
}

/** Text of the rejection when the page runs without the shell. */
export const NO_BRIDGE = "The command bridge is not available";

function bridge(): KeluIpc | undefined {
  return typeof window === "undefined" ? undefined : window.__KELU_IPC__;
}

/**
 * Calls a command with one record of camelCase arguments (an empty one when it takes none). Resolves with the command's JSON answer
 * or rejects with its error text, a plain string.
 */
export function invoke<T>(cmd: string, args?: Record<string, unknown>): Promise<T> {
  const ipc = bridge();
  if (ipc === undefined) return Promise.reject(NO_BRIDGE);
  return ipc.invoke(cmd, args ?? {}) as Promise<T>;
}

/** Subscribes to a shell event; resolves with the function that ends the subscription. */
export function listen<T>(event: string, handler: (event: BridgeEvent<T>) => void): Promise<Unlisten> {
  const ipc = bridge();
  if (ipc === undefined) return Promise.reject(NO_BRIDGE);
  return ipc.listen(event, handler as (event: BridgeEvent<unknown>) => void);
}

/** The answer of a command whose answer is bytes: where the page reads them, once, and how many there are. */
interface BytesAnswer {
  url: string;
  size: number;
}

/** Start of the rejection text when the bytes of an answer stop coming. */
export const BYTES_BROKE_OFF = "The bytes of the answer could not be read";

/**
 * Calls a command whose answer is bytes and resolves with them. The command answers with a one-time address on the
 * app's own origin; the bytes are read from it as they arrive, into one array of the announced size. Rejects with
 * the command's error text, or with a text starting `BYTES_BROKE_OFF` when the reading fails.
 */
export async function invokeBytes(cmd: string, args?: Record<string, unknown>): Promise<Uint8Array<ArrayBuffer>> {
  const { url, size } = await invoke<BytesAnswer>(cmd, args);
  const bytes = new Uint8Array(size);
  let filled = 0;
  try {
    const response = await fetch(url, { cache: "no-store" });
    if (!response.ok || response.body === null) throw new Error(`status ${response.status}`);
    const reader = response.body.getReader();
    for (;;) {
      const { done, value } = await reader.read();
      if (done) break;
      if (value.length > size - filled) throw new Error(`more than ${size} bytes`);
      bytes.set(value, filled);
      filled += value.length;
    }
  } catch (error) {
    throw `${BYTES_BROKE_OFF}: ${error instanceof Error ? error.message : String(error)}`;
  }
  // A file whose archive ends early holds the bytes that came.
  return filled === size ? bytes : bytes.slice(0, filled);
}
